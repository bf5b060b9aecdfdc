#include "features/notes/archive/notes_archive_row_delegate.h"

#include "ui/widgets/orvel_icons.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace orvel {
namespace {

constexpr int kRowMenuButton = 30;
constexpr int kRowMenuIcon = 18;
constexpr int kRowMenuRightInset = 8;

} // namespace

QRect NotesArchiveRowDelegate::menuRect(const QRect &itemRect)
{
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
    const QRect icon(button.x() + (button.width() - kRowMenuIcon) / 2, button.y() + (button.height() - kRowMenuIcon) / 2,
                     kRowMenuIcon, kRowMenuIcon);
    painter->drawPixmap(icon, orvelIconPixmap(OrvelIcon::more, option.palette.color(QPalette::ButtonText), kRowMenuIcon));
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

} // namespace orvel
