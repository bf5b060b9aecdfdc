/*
 * Shows the device categories as a horizontal strip of chips that can be renamed, deleted and
 * dragged into a new order. The constructor builds a chip per category, and the chips' mouse
 * events arrive in eventFilter, which tells a click from a long press and drag by _pressed, _moved
 * and _dragged. A click asks for a rename; a drag ends in acceptDrop, which turns the chip dropped
 * on into an insertion index. The bar does not reorder its own _categories: results leave through
 * the Actions callbacks, and reorderDeviceCategories works out the id lists of a move separately.
 */
#include "features/creator/device_category_order_bar.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {

// Both arguments count chips in the order on screen, while the result is the index after the
// dragged chip has been taken out. The chip lands in front of its target, so a drop on itself or
// on its right neighbour gives nothing.
std::optional<int> deviceCategoryDropIndex(int from, int target)
{
    if (from == target)
        return std::nullopt;
    // Taking the chip out shifts later ones left by one: 0 dropped on 2 gives 1, 3 dropped on 1
    // gives 1, and 0 dropped on 1 gives 0, which is no move.
    const int to = target > from ? target - 1 : target;
    return to == from ? std::nullopt : std::optional(to);
}

// `from` must be a valid index of `shown`, and `to` an index of the list once that entry is out,
// as deviceCategoryDropIndex gives it. Categories without an id are left out of both id lists.
DeviceCategoryReorder reorderDeviceCategories(const std::vector<CreatorDeviceCategory> &shown, int from, int to)
{
    std::vector<CreatorDeviceCategory> moved = shown;
    // Copied before the erase, which would destroy the element behind a reference.
    const CreatorDeviceCategory taken = moved[size_t(from)];
    moved.erase(moved.begin() + from);
    // With A, B, C, D, moving 0 to 2 first leaves B, C, D and then gives B, C, A, D.
    moved.insert(moved.begin() + to, taken);
    const auto ids = [](const std::vector<CreatorDeviceCategory> &categories) {
        std::vector<qint64> found;
        for (const CreatorDeviceCategory &category : categories)
            if (category.id())
                found.push_back(*category.id());
        return found;
    };
    // The new order comes first, the order before the move second.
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
    // Moving the mouse does not stop the timer, so a chip held long enough is picked up even if
    // the pointer has already moved.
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
    // Takes up the spare width, so the chips stay packed at the left when the row is wider than
    // they are.
    line->addStretch(1);
    setWidget(row);
}

QString DeviceCategoryOrderBar::_keyOf(int index) const
{
    const CreatorDeviceCategory &category = _categories[size_t(index)];
    return category.id() ? QString::number(*category.id()) : QString::number(index);
}

// Appends to _targets and _chips, so it has to run once per category in ascending order: the same
// index must find the category, its drop place and its chip.
QWidget *DeviceCategoryOrderBar::_buildChip(int index)
{
    const CreatorDeviceCategory &category = _categories[size_t(index)];
    // The drop place keeps the frame a hovered drag draws, 2 px around the chip.
    auto *target = new QWidget;
    target->setObjectName(u"device-category-"_s + _keyOf(index));
    target->setAttribute(Qt::WA_StyledBackground);
    auto *around = new QHBoxLayout(target);
    around->setContentsMargins(2, 2, 2, 2);
    auto *chip = new QWidget;
    chip->setObjectName(u"device-category-chip-"_s + _keyOf(index));
    chip->setToolTip(u"Yeniden adlandır"_s);
    chip->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the border off the labels and the button inside, which would
    // inherit a rule without a selector.
    chip->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 8px; }"_s.arg(
        chip->objectName(), palette().color(QPalette::Mid).name()));
    auto *inside = new QHBoxLayout(chip);
    inside->setContentsMargins(6, 0, 2, 0);
    inside->setSpacing(4);
    auto *handle = new QLabel;
    handle->setPixmap(orvelIcon(OrvelIcon::dragIndicator, palette().color(QPalette::PlaceholderText)).pixmap(16, 16));
    inside->addWidget(handle);
    inside->addWidget(new QLabel(category.name()));
    auto *remove = new OrvelIconButton(OrvelIcon::deleteBin, u"Kategoriyi sil"_s, nullptr, 24);
    remove->setObjectName(chip->objectName() + u"-delete"_s);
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

// Consumes the presses, moves and releases of the chips and passes other events on. The delete
// button handles its own clicks, so they do not start a press here.
bool DeviceCategoryOrderBar::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = std::ranges::find(_chips, watched);
    if (found == _chips.end())
        return QScrollArea::eventFilter(watched, event);
    const int index = int(found - _chips.begin());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            _pressed = index;
            _moved = false;
            _longPress->start();
        }
        return true;
    // The pressed chip goes on receiving moves when the pointer has left it, so the chip
    // underneath is looked up by global position.
    case QEvent::MouseMove:
        if (_dragged)
            _hover(_targetAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()));
        else
            _moved = true;
        return true;
    case QEvent::MouseButtonRelease: {
        _longPress->stop();
        // Read before _pressed is cleared. Movement or a pick-up since the press rules out a
        // rename.
        const bool wasPress = _pressed == index && !_dragged && !_moved;
        _pressed.reset();
        if (_dragged) {
            // Both ends of the move are taken before _endDrag, which clears _dragged.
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

// Tests the drop places including their 2 px frame. The gaps between them and anything outside the
// strip give -1.
int DeviceCategoryOrderBar::_targetAt(const QPoint &global) const
{
    for (int index = 0; index < int(_targets.size()); ++index)
        if (_targets[size_t(index)]->rect().contains(_targets[size_t(index)]->mapFromGlobal(global)))
            return index;
    return -1;
}

// From here on moves mark a drop place and the release drops the chip. The chip owns the opacity
// effect.
void DeviceCategoryOrderBar::_pickUp(int index)
{
    _dragged = index;
    auto *faded = new QGraphicsOpacityEffect(_chips[size_t(index)]);
    faded->setOpacity(0.35);
    _chips[size_t(index)]->setGraphicsEffect(faded);
}

void DeviceCategoryOrderBar::_hover(int target)
{
    // A chip does not accept itself.
    if (_dragged && target == *_dragged)
        target = -1;
    // Moves within one chip change nothing, so the stylesheet is not set again for each of them.
    if (target == _hovered)
        return;
    if (_hovered >= 0)
        _targets[size_t(_hovered)]->setStyleSheet({});
    _hovered = target;
    if (target >= 0)
        _targets[size_t(target)]->setStyleSheet(u"#%1 { border: 1px solid %2; border-radius: 10px; }"_s.arg(
            _targets[size_t(target)]->objectName(), OrvelTheme::primary().name()));
}

void DeviceCategoryOrderBar::_endDrag()
{
    _hover(-1);
    // Removing the effect also deletes it. It needs the index in _dragged, so the reset comes
    // after.
    if (_dragged)
        _chips[size_t(*_dragged)]->setGraphicsEffect(nullptr);
    _dragged.reset();
}

void DeviceCategoryOrderBar::acceptDrop(int from, int target)
{
    if (const std::optional<int> to = deviceCategoryDropIndex(from, target); to && _actions.reorder)
        _actions.reorder(from, *to);
}

} // namespace orvel
