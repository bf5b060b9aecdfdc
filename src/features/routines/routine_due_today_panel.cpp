/*
 * Shows a list of routines as a tinted card with a header button and rows that fold away.
 * setRoutines stores the list and notes whether the existing rows still match it; _fillRows brings
 * them up to date only while the panel is open or as it opens. toggle flips the state and animates
 * the maximum height of the rows' container. A click on a row finds its routine by id in the
 * current list and passes a copy to the callback.
 */
#include "features/routines/routine_due_today_panel.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/meaning_text_color.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kPanelAnimationMs = 180;
constexpr double kPanelTint = 0.10;
constexpr double kPanelBorder = 0.35;

QLabel *panelIconLabel(OrvelIcon icon, const ThemedColor &color, int size)
{
    auto *label = new OrvelIconLabel(icon, color, size);
    label->setFixedSize(size, size);
    return label;
}

} // namespace

RoutineDueTodayPanel::RoutineDueTodayPanel(std::function<void(const Routine &)> onOpen, QWidget *parent)
    : QWidget(parent), _onOpen(std::move(onOpen))
{
    setObjectName(u"routine-due-today-panel"_s);
    auto *header = new QPushButton;
    header->setObjectName(u"routine-due-today-header"_s);
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(u"QPushButton { border: none; background: transparent; text-align: left; }"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 10, 14, 10);
    headerRow->setSpacing(12);
    headerRow->addWidget(panelIconLabel(OrvelIcon::today, OrvelTheme::primary(), 22));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(u"Bugün yapılması gerekiyor"_s);
    title->setObjectName(u"routine-due-today-title"_s);
    QFont bold = title->font();
    bold.setWeight(QFont::Bold);
    title->setFont(bold);
    setMeaningTextColor(*title, OrvelTheme::primary());
    _count = new QLabel;
    _count->setObjectName(u"routine-due-today-count"_s);
    _count->setFont(smallBodyFont(_count->font()));
    texts->addWidget(title);
    texts->addWidget(_count);
    headerRow->addLayout(texts, 1);
    _expandIcon = new OrvelIconLabel(OrvelIcon::expandMore, ThemeInk::text, 20);
    _expandIcon->setObjectName(u"routine-due-today-expand"_s);
    headerRow->addWidget(_expandIcon);
    // A push button computes its size from its own text and icon, not from a layout placed in it,
    // so the layout's height has to be set as the minimum.
    header->setMinimumHeight(headerRow->sizeHint().height());
    connect(header, &QPushButton::clicked, this, [this] { toggle(); });

    _rows = new QWidget;
    _rows->setObjectName(u"routine-due-today-rows"_s);
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(14, 0, 14, 10);
    _rowsLayout->setSpacing(0);
    // The panel starts closed: the rows are capped at height 0 and also hidden, which takes them
    // out of the focus chain.
    _rows->setMaximumHeight(0);
    _rows->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(_rows);

    _height.setDuration(kPanelAnimationMs);
    _height.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_height, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _rows->setMaximumHeight(value.toInt()); });
    // Closing hides the rows only once they have shrunk. Opening lifts the height cap at the end;
    // otherwise the list would stay cut at its old height when more routines join.
    connect(&_height, &QVariantAnimation::finished, this, [this] {
        _rows->setVisible(_expanded);
        if (_expanded)
            _rows->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    // The empty list hides the panel and gives the count its first text.
    setRoutines({});
}

void RoutineDueTodayPanel::setRoutines(std::vector<Routine> routines)
{
    // Compared before the new list is moved in. A row shows only the title and holds only the id,
    // so other changed fields need no new rows: the click reads them from `_routines`.
    const bool sameTitles = std::ranges::equal(routines, _routines, [](const Routine &a, const Routine &b) {
        return a.id() == b.id() && a.title() == b.title();
    });
    _routines = std::move(routines);
    setVisible(!_routines.empty());
    _count->setText(QString::number(_routines.size()) + u" tamamlanmamış rutin"_s);
    _expandIcon->setIcon(_expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore, ThemeInk::text);
    // A mismatch stays noted until _fillRows has run. If a closed panel gets a new list and then
    // the same list again, the second comparison is equal, yet the rows are still those of the
    // older list.
    _rowsShowList &= sameTitles;
    // A closed panel builds no rows: with many routines due, that was much of opening the page.
    if (_expanded && !_rowsShowList)
        _fillRows();
}

// A routine that stays due keeps its row and its place in the layout, so one that joins or leaves
// the list adds or removes one row instead of building them all again or laying them all out anew.
void RoutineDueTodayPanel::_fillRows()
{
    // Reused rows move from `_rowById` to this map, so what is left behind belongs to routines
    // that have gone. Going from 1, 2, 3 to 1, 3, 4: row 1 stays, row 3 is lifted in front of row
    // 2, row 4 is built and inserted after row 3, and row 2 is left over and deleted. The ids must
    // be distinct, since the map holds one row for each.
    std::map<qint64, QPushButton *> shown;
    int index = 0;
    for (const Routine &routine : _routines) {
        const qint64 id = routine.id().value_or(0);
        QPushButton *row = nullptr;
        if (const auto kept = _rowById.find(id); kept != _rowById.end()) {
            row = kept->second;
            _rowById.erase(kept);
            row->findChild<ElidedLabel *>(u"routine-due-today-row-title"_s)->setText(routine.title());
        } else {
            row = _newRow(id, routine.title());
        }
        shown[id] = row;
        const QLayoutItem *at = _rowsLayout->itemAt(index);
        if (!at || at->widget() != row) {
            // takeAt hands over the layout item but not the widget, so the item is deleted here
            // while the row lives on and is inserted again.
            if (const int from = _rowsLayout->indexOf(row); from >= 0)
                delete _rowsLayout->takeAt(from);
            _rowsLayout->insertWidget(index, row);
        }
        ++index;
    }
    for (const auto &[id, gone] : _rowById)
        delete gone; // its layout item goes with it
    _rowById = std::move(shown);
    _rowsShowList = true;
}

QPushButton *RoutineDueTodayPanel::_newRow(qint64 id, const QString &title)
{
    auto *row = new QPushButton;
    row->setObjectName(u"routine-due-today-"_s + QString::number(id));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    line->addWidget(panelIconLabel(OrvelIcon::flame, OrvelTheme::primary(), 18));
    auto *label = new ElidedLabel(title);
    label->setObjectName(u"routine-due-today-row-title"_s);
    line->addWidget(label, 1);
    line->addWidget(panelIconLabel(OrvelIcon::forward, palette().color(QPalette::PlaceholderText), 14));
    row->setMinimumHeight(line->sizeHint().height());
    // The id is captured rather than the routine because a row outlives changes of the list. A
    // routine no longer in the list makes the click do nothing.
    connect(row, &QPushButton::clicked, this, [this, id] {
        const auto chosen = std::ranges::find_if(_routines, [id](const Routine &routine) { return routine.id() == id; });
        if (chosen == _routines.end() || !_onOpen)
            return;
        const Routine routine = *chosen; // the page's answer may replace the list
        _onOpen(routine);
    });
    return row;
}

void RoutineDueTodayPanel::toggle()
{
    _expanded = !_expanded;
    // The rows must be filled before _animateTo, which takes the full height from their layout.
    if (_expanded && !_rowsShowList)
        _fillRows();
    _expandIcon->setIcon(_expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore, ThemeInk::text);
    _animateTo(_expanded);
}

void RoutineDueTodayPanel::_animateTo(bool expanded)
{
    // An animation stopped before its end does not emit finished, so the step that hides the rows
    // or lifts the cap is not run for the interrupted direction.
    _height.stop();
    const int full = _rowsLayout->sizeHint().height();
    // The rows are hidden after a close, so they must be shown before they can grow.
    _rows->show();
    // Closing starts at the height now visible, at most the full one: with 50 of 120 px showing,
    // it runs from 50 to 0 without a jump.
    _height.setStartValue(expanded ? 0 : std::min(full, _rows->height()));
    _height.setEndValue(expanded ? full : 0);
    _height.start();
}

void RoutineDueTodayPanel::paintEvent(QPaintEvent *)
{
    // One shape lies behind header and rows, whose buttons have transparent backgrounds. The half
    // pixel inset keeps the 1 px border within the widget.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = OrvelTheme::primary();
    QColor fill = primary;
    fill.setAlphaF(kPanelTint);
    QColor border = primary;
    border.setAlphaF(kPanelBorder);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace orvel
