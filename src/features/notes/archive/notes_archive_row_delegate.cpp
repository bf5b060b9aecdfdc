/*
 * Draws a menu button on the archive's rows and turns the viewport's raw mouse events into its
 * hover, press and click. Painting, tool tips and hit tests all take the button's place from
 * menuRect, so what is seen and what answers stay in agreement. The event filter keeps the
 * pointer, the hovered row and the pressed row current and asks for repaints; paint then picks the
 * tint from the pointer and the pressed row. Mouse presses on the button are consumed there, so
 * the view does not act on them.
 */
#include "features/notes/archive/notes_archive_row_delegate.h"

#include "ui/widgets/orvel_icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace orvel {
namespace {

constexpr int kRowMenuButton = 30;
constexpr int kRowMenuIcon = 18;
constexpr int kRowMenuRightInset = 8;
// The button's round under the pointer and while pressed: its icon's colour, faint, so that it
// shows on a selected row as on a plain one.
constexpr double kRowMenuHoverTint = 0.08;
constexpr double kRowMenuPressedTint = 0.18;

} // namespace

NotesArchiveRowDelegate::NotesArchiveRowDelegate(QAbstractItemView &view,
                                                 std::function<void(const QModelIndex &)> onMenuClicked)
    : QStyledItemDelegate(&view), _view(view), _onMenuClicked(std::move(onMenuClicked))
{
    // Without tracking, move events arrive only while a mouse button is held, and the hover tint
    // would not follow the pointer.
    view.viewport()->setMouseTracking(true);
    view.viewport()->installEventFilter(this);
}

QRect NotesArchiveRowDelegate::menuRect(const QRect &itemRect)
{
    // QRect::right() is the last column inside the rectangle, hence the + 1. A row at 0,0 of 400
    // by 48 gives x = 399 - 8 - 30 + 1 = 362 and y = 23 - 15 + 1 = 9, which leaves 8 pixels to the
    // right and 9 above and below.
    return QRect(itemRect.right() - kRowMenuRightInset - kRowMenuButton + 1,
                 itemRect.center().y() - kRowMenuButton / 2 + 1, kRowMenuButton, kRowMenuButton);
}

bool NotesArchiveRowDelegate::hasMenu(const QModelIndex &index)
{
    return !index.data(kMenuKeyRole).toString().isEmpty();
}

void NotesArchiveRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!hasMenu(index))
        return;
    const QRect button = menuRect(option.rect);
    const QColor color = option.palette.color(QPalette::ButtonText);
    if (_pointer && button.contains(*_pointer)) {
        QColor tint = color;
        tint.setAlphaF(float(_pressed == index ? kRowMenuPressedTint : kRowMenuHoverTint));
        // The view goes on painting with the same painter, so the pen, brush and hint set for the
        // round must not leak out.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawEllipse(QRectF(button).adjusted(1, 1, -1, -1));
        painter->restore();
    }
    const QRect icon(button.x() + (button.width() - kRowMenuIcon) / 2, button.y() + (button.height() - kRowMenuIcon) / 2,
                     kRowMenuIcon, kRowMenuIcon);
    painter->drawPixmap(icon, orvelIconPixmap(OrvelIcon::more, color, kRowMenuIcon));
}

bool NotesArchiveRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && hasMenu(index) && menuRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), index.data(kMenuLabelRole).toString(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

QModelIndex NotesArchiveRowDelegate::_menuAt(QPoint point) const
{
    const QModelIndex index = _view.indexAt(point);
    return index.isValid() && hasMenu(index) && menuRect(_view.visualRect(index)).contains(point) ? index
                                                                                                  : QModelIndex();
}

void NotesArchiveRowDelegate::_repaintMenu(const QModelIndex &index)
{
    if (index.isValid())
        _view.viewport()->update(menuRect(_view.visualRect(index)));
}

void NotesArchiveRowDelegate::_movePointer(std::optional<QPoint> point)
{
    _pointer = point;
    const QModelIndex under = point ? _menuAt(*point) : QModelIndex();
    if (under == _hovered)
        return;
    // Both places are redrawn: the old button loses its tint and the new one gains it. An invalid
    // index is skipped by _repaintMenu.
    _repaintMenu(_hovered);
    _repaintMenu(under);
    _hovered = under;
}

bool NotesArchiveRowDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _view.viewport())
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return _filterMouse(event);
    case QEvent::Leave:
    case QEvent::Hide:
        _movePointer(std::nullopt);
        return false;
    default:
        return false;
    }
}

bool NotesArchiveRowDelegate::_filterMouse(QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = mouse->position().toPoint();
    // Must run first: it brings _hovered up to this event's position, and the cases below decide
    // by it.
    _movePointer(at);
    const QModelIndex under = _hovered;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (under.isValid() && mouse->button() == Qt::LeftButton) {
            _pressed = under;
            _repaintMenu(under);
        }
        // A press with another mouse button is consumed over the menu button too, but only the
        // left one arms a click.
        return under.isValid();
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton || !_pressed.isValid())
            return under.isValid();
        // The press is cleared before the callback, so whatever that runs finds none pending. The
        // release is consumed even away from the button, since the view was not given the press it
        // belongs to.
        const QModelIndex pressed = _pressed;
        _pressed = QPersistentModelIndex();
        _repaintMenu(pressed);
        if (under == pressed && _onMenuClicked)
            _onMenuClicked(pressed);
        return true;
    }
    default:
        // The button pressed shows sunken only while the pointer is over it.
        if (_pressed.isValid())
            _repaintMenu(_pressed);
        // Moves are withheld from the view while a press is held, so dragging off the button does
        // not start a selection.
        return _pressed.isValid();
    }
}

} // namespace orvel
