/*
 * Lays the categories out as a row of chips and turns mouse input on them into rename, delete and
 * reorder callbacks. The bar filters its chips' events: a press starts a timer, and a release
 * before it fires, without movement, renames. When the timer fires, the chip is picked up, and
 * moves then steer the copy and the hover frame until the release. _categories, _targets and
 * _chips share one index, which the drag state uses too. A drop does not rearrange the bar; it
 * only reports the two indexes.
 */
#include "features/creator/inventory/device_category_order_bar.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qreal kDraggedChipOpacity = 0.35;

// Gives `widget` an opacity effect at `opacity`.
QGraphicsOpacityEffect *withChipOpacity(QWidget *widget, qreal opacity)
{
    // The widget owns the effect and deletes it when another one, or null, is set; _endDrag
    // restores the chip that way.
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
    return effect;
}

// Fades `effect` from where it stands to `opacity`; a fade still running is taken over.
void fadeTo(QGraphicsOpacityEffect *effect, qreal opacity, int milliseconds)
{
    // The animation is a child of its effect, so it is found again here and goes when the effect
    // goes. Starting at the current opacity avoids a jump: a frame that has reached 0.4 fades back
    // from 0.4, not from 1.
    auto *fade = effect->findChild<QPropertyAnimation *>();
    if (!fade)
        fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->stop();
    fade->setDuration(milliseconds);
    fade->setStartValue(effect->opacity());
    fade->setEndValue(opacity);
    fade->start();
}

// What a chip and its carried copy share: the outline, the drag handle and the name, on no
// background of their own. Gives the row for what else the chip holds.
QHBoxLayout *chipFace(QWidget *chip, const QString &name, int rightInset)
{
    // A plain QWidget draws its style sheet border only with this attribute. The selector uses the
    // object name, so callers must name the chip first.
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(
        chip->objectName(), chip->palette().color(QPalette::Mid).name()));
    auto *inside = new QHBoxLayout(chip);
    inside->setContentsMargins(6, 0, rightInset, 0);
    inside->setSpacing(4);
    inside->addWidget(new OrvelIconLabel(OrvelIcon::dragIndicator, ThemeInk::mutedText, 16));
    inside->addWidget(new QLabel(name));
    return inside;
}

// The frame a hovering drag draws around a drop place, 2 px away from its chip.
class DropFrame : public QWidget {
public:
    explicit DropFrame(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(OrvelTheme::primary(), 1));
        // Half a pixel in on each side puts the 1 px line on pixel centres and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

} // namespace

// A chip's place in the row, which takes the drop and frames itself while a drag hovers.
class DeviceCategoryDropPlace : public QWidget {
public:
    explicit DeviceCategoryDropPlace(const QString &key) : _frame(new DropFrame(this))
    {
        setObjectName(u"device-category-"_s + key);
        _frame->setObjectName(u"device-category-frame-"_s + key);
        _fade = withChipOpacity(_frame, 0);
    }

    void showFrame(bool shown) { fadeTo(_fade, shown ? 1 : 0, DeviceCategoryOrderBar::kDropFrameFadeMs); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The frame is in no layout, so it gets its size here. It was created before the chip and
        // would lie under it without the raise.
        _frame->setGeometry(rect());
        _frame->raise();
    }

private:
    QWidget *_frame;
    QGraphicsOpacityEffect *_fade;
};

std::optional<int> deviceCategoryDropIndex(int from, int target)
{
    if (from == target)
        return std::nullopt;
    // Taking the chip out shifts those to its right by one. From 1 onto 3 gives 2, from 3 onto 1
    // gives 1, and from 1 onto 2 gives 1, which is no move.
    const int to = target > from ? target - 1 : target;
    return to == from ? std::nullopt : std::optional(to);
}

// `from` must be a valid index, and `to` counts in the list after the removal, as
// deviceCategoryDropIndex gives it. Ids 4, 5, 6, 7 with from 0 and to 2 become 5, 6, 7 and then 5,
// 6, 4, 7.
DeviceCategoryReorder reorderDeviceCategories(const std::vector<CreatorDeviceCategory> &shown, int from, int to)
{
    std::vector<CreatorDeviceCategory> moved = shown;
    const CreatorDeviceCategory taken = moved[size_t(from)];
    moved.erase(moved.begin() + from);
    moved.insert(moved.begin() + to, taken);
    const auto ids = [](const std::vector<CreatorDeviceCategory> &categories) {
        std::vector<qint64> found;
        for (const CreatorDeviceCategory &category : categories)
            if (category.id())
                found.push_back(*category.id());
        return found;
    };
    return {ids(moved), ids(shown)};
}

DeviceCategoryOrderBar::DeviceCategoryOrderBar(std::vector<CreatorDeviceCategory> categories, Actions actions, QWidget *parent)
    : QScrollArea(parent), _categories(std::move(categories)), _actions(std::move(actions)), _longPress(new QTimer(this))
{
    setObjectName(u"device-category-bar"_s);
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(42);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (_pressed)
            _pickUp(*_pressed);
    });
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    for (int index = 0; index < int(_categories.size()); ++index)
        line->addWidget(_buildChip(index));
    line->addStretch(1);
    setWidget(row);
}

// The copy is a child of the window, so it would not go with the bar. The QPointer is null if the
// window has already deleted it.
DeviceCategoryOrderBar::~DeviceCategoryOrderBar() { delete _copy; }

QString DeviceCategoryOrderBar::_keyOf(int index) const
{
    const CreatorDeviceCategory &category = _categories[size_t(index)];
    return category.id() ? QString::number(*category.id()) : QString::number(index);
}

QWidget *DeviceCategoryOrderBar::_buildChip(int index)
{
    const CreatorDeviceCategory &category = _categories[size_t(index)];
    auto *target = new DeviceCategoryDropPlace(_keyOf(index));
    auto *around = new QHBoxLayout(target);
    around->setContentsMargins(2, 2, 2, 2);
    auto *chip = new QWidget;
    chip->setObjectName(u"device-category-chip-"_s + _keyOf(index));
    chip->setToolTip(u"Yeniden adlandır"_s);
    QHBoxLayout *inside = chipFace(chip, category.name(), 2);
    auto *remove = new OrvelIconButton(OrvelIcon::deleteBin, u"Kategoriyi sil"_s, nullptr, 24);
    remove->setObjectName(chip->objectName() + u"-delete"_s);
    // The filter sits on the chip, not on this button, so a click here does not start a press or a
    // rename.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (_actions.remove)
            _actions.remove(_categories[size_t(index)]);
    });
    inside->addWidget(remove);
    around->addWidget(chip);
    chip->installEventFilter(this);
    _targets.push_back(target);
    _chips.push_back(chip);
    return target;
}

bool DeviceCategoryOrderBar::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = std::ranges::find(_chips, watched);
    if (found == _chips.end())
        return QScrollArea::eventFilter(watched, event);
    // Qt sends the moves and the release to the chip that was pressed, so during a drag this is
    // the chip taken, and _targetAt finds the one under the pointer.
    const int index = int(found - _chips.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (const auto *press = static_cast<QMouseEvent *>(event); press->button() == Qt::LeftButton) {
            _pressed = index;
            _moved = false;
            _grab = press->position().toPoint();
            _pointer = press->globalPosition().toPoint();
            _longPress->start();
        }
        return true;
    case QEvent::MouseMove:
        _pointer = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (_dragged) {
            _moveCopy(_pointer);
            _hover(_targetAt(_pointer));
        } else {
            // Movement before the pick-up rules out the rename, but the timer runs on and can
            // still start a drag.
            _moved = true;
        }
        return true;
    case QEvent::MouseButtonRelease: {
        _longPress->stop();
        const bool wasPress = _pressed == index && !_dragged && !_moved;
        _pressed.reset();
        if (_dragged) {
            // Read before _endDrag clears it. The drag ends before acceptDrop, so the reorder
            // callback runs with the copy gone and the drag state reset.
            const int from = *_dragged;
            const int target = _targetAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            _endDrag();
            // A drag that ends outside every chip, or on its own, changes nothing.
            if (target >= 0 && target != from)
                acceptDrop(from, target);
        } else if (wasPress && _actions.rename) {
            _actions.rename(_categories[size_t(index)]);
        }
        return true;
    }
    default:
        return QScrollArea::eventFilter(watched, event);
    }
}

// Gives -1 in the gaps between the places and outside them. Positions are mapped anew on each
// call, so a scrolled row is taken into account.
int DeviceCategoryOrderBar::_targetAt(const QPoint &global) const
{
    for (int index = 0; index < int(_targets.size()); ++index)
        if (_targets[size_t(index)]->rect().contains(_targets[size_t(index)]->mapFromGlobal(global)))
            return index;
    return -1;
}

void DeviceCategoryOrderBar::_pickUp(int index)
{
    _dragged = index;
    QWidget *chip = _chips[size_t(index)];
    withChipOpacity(chip, kDraggedChipOpacity);

    // The copy lives on the window, so it can follow the pointer out of the bar.
    _copy = new QWidget(window());
    _copy->setObjectName(u"device-category-drag-copy"_s);
    _copy->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipFace(_copy, _categories[size_t(index)].name(), 10);
    _copy->setFixedHeight(chip->height());
    _copy->adjustSize();
    _moveCopy(_pointer);
    // Made transparent before it is shown, so the copy does not flash at full opacity.
    fadeTo(withChipOpacity(_copy, 0), 1, kDragCopyFadeMs);
    _copy->show();
    _copy->raise();
}

void DeviceCategoryOrderBar::_moveCopy(const QPoint &global)
{
    // Keeps the pointer over the spot where the chip was taken: a press at (12, 9) puts the copy's
    // corner 12 px left of the pointer and 9 px above it.
    if (_copy)
        _copy->move(_copy->parentWidget()->mapFromGlobal(global) - _grab);
}

void DeviceCategoryOrderBar::hideEvent(QHideEvent *event)
{
    // A bar taken away mid-drag (the page rebuilt) takes its copy with it.
    _longPress->stop();
    _pressed.reset();
    _endDrag();
    QScrollArea::hideEvent(event);
}

void DeviceCategoryOrderBar::_hover(int target)
{
    // A chip does not accept itself.
    if (_dragged && target == *_dragged)
        target = -1;
    // Without this check each move over the same chip would restart the fade of its frame.
    if (target == _hovered)
        return;
    if (_hovered >= 0)
        _targets[size_t(_hovered)]->showFrame(false);
    _hovered = target;
    if (target >= 0)
        _targets[size_t(target)]->showFrame(true);
}

// hideEvent calls this without a drag as well, so each step has to do nothing when there is
// nothing to undo; deleting a null copy is fine.
void DeviceCategoryOrderBar::_endDrag()
{
    _hover(-1);
    if (_dragged)
        _chips[size_t(*_dragged)]->setGraphicsEffect(nullptr);
    _dragged.reset();
    delete _copy;
}

void DeviceCategoryOrderBar::acceptDrop(int from, int target)
{
    if (const std::optional<int> to = deviceCategoryDropIndex(from, target); to && _actions.reorder)
        _actions.reorder(from, *to);
}

} // namespace orvel
