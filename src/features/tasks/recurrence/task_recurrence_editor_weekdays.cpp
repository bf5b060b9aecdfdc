/*
 * Draws seven checkable weekday buttons and wraps them over as many lines as the width needs. A
 * click goes out through the callback with the day and the button's new state, and the owner
 * answers with setSelectedDays, which sets all seven buttons at once. The flow layout uses one
 * arranging pass both to measure its height and to place the buttons. Colours come from the
 * palette, so the stylesheet is built again when the palette changes.
 */
#include "features/tasks/recurrence/task_recurrence_editor_weekdays.h"

#include "ui/theme/orvel_theme.h"

#include <QEvent>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kRecurrenceChipSpacing = 6;
constexpr int kRecurrenceChipLineSpacing = 4;
constexpr double kRecurrenceChipSelectedTint = 0.24;

// Lays its items out left to right, starting a new line where the next one would not fit.
class RecurrenceChipFlowLayout : public QLayout {
public:
    explicit RecurrenceChipFlowLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // The layout owns the items it was given and deletes those still in it; the buttons themselves
    // belong to the parent widget.
    ~RecurrenceChipFlowLayout() override
    {
        for (QLayoutItem *item : _items)
            delete item;
    }

    void addItem(QLayoutItem *item) override { _items.push_back(item); }
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return index >= 0 && index < count() ? _items[index] : nullptr; }
    // The item leaves the list undeleted, so the caller owns it from here on. Null for an index
    // out of range ends the usual loop that empties a layout.
    QLayoutItem *takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem *item = _items[index];
        _items.erase(_items.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measures with the same pass that places the items, so the height matches the lines
    // setGeometry will make.
    int heightForWidth(int width) const override { return _arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        _arrange(rect, true);
    }
    // One line when there is room for it.
    QSize sizeHint() const override
    {
        QSize size;
        for (QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
            // The gap is added before an item only when something stands to its left: three hints
            // 50 wide give 50 + 56 + 56 = 162.
            size.rwidth() += hint.width() + (size.width() > 0 ? kRecurrenceChipSpacing : 0);
            size.setHeight(std::max(size.height(), hint.height()));
        }
        return size;
    }
    // The widest single item is enough, since the others can wrap below it.
    QSize minimumSize() const override
    {
        QSize size;
        for (QLayoutItem *item : _items)
            size = size.expandedTo(item->minimumSize());
        return size;
    }

private:
    int _arrange(const QRect &rect, bool apply) const
    {
        int x = rect.x();
        int y = rect.y();
        int lineHeight = 0;
        for (QLayoutItem *item : _items) {
            const QSize hint = item->sizeHint();
            // The first test keeps an item wider than the whole line at its start instead of
            // wrapping forever downwards. With a width of 100 and items 50 wide, the second would
            // span 56 to 106, so it starts a new line.
            if (x > rect.x() && x + hint.width() > rect.x() + rect.width()) {
                x = rect.x();
                y += lineHeight + kRecurrenceChipLineSpacing;
                lineHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + kRecurrenceChipSpacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y();
    }

    std::vector<QLayoutItem *> _items;
};

} // namespace

RecurrenceWeekdayChips::RecurrenceWeekdayChips(std::function<void(int weekday, bool selected)> tapped, QWidget *parent)
    : QWidget(parent)
{
    static const char16_t *const kNames[] = {u"Pzt", u"Sal", u"Çar", u"Per", u"Cum", u"Cmt", u"Paz"};
    auto *flow = new RecurrenceChipFlowLayout(this);
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new QPushButton(QString::fromUtf16(kNames[day - 1]), this);
        chip->setObjectName(u"recurrence-weekday-"_s + QString::number(day));
        chip->setCheckable(true);
        // Inside a dialog, a push button would otherwise be able to take the Enter key as the
        // default button.
        chip->setAutoDefault(false);
        // The clicked signal comes from the user's press and not from setChecked, so setting the
        // days never calls back.
        connect(chip, &QPushButton::clicked, this, [tapped, day](bool checked) { tapped(day, checked); });
        flow->addWidget(chip);
        _chips[day - 1] = chip;
    }
    _applyStyle();
}

void RecurrenceWeekdayChips::setSelectedDays(const std::set<int> &weekdays)
{
    for (int day = 1; day <= 7; ++day) {
        // setChecked emits toggled on a change; the blocker keeps an update by the owner silent.
        const QSignalBlocker blocker(_chips[day - 1]);
        _chips[day - 1]->setChecked(weekdays.count(day) > 0);
    }
}

void RecurrenceWeekdayChips::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _applyStyle();
}

void RecurrenceWeekdayChips::_applyStyle()
{
    const OrvelTheme &theme = OrvelTheme::of(palette());
    const QColor selected = mixColors(theme.colors().surface, OrvelTheme::primary(), kRecurrenceChipSelectedTint);
    setStyleSheet(u"QPushButton { padding: 4px 12px; }"
                  " QPushButton:checked { background-color: %1; border-color: %2; }"_s.arg(
                      selected.name(), OrvelTheme::primary().name()));
}

} // namespace orvel
