/*
 * Draws the trash list's rows and turns clicks on them into callbacks. A row holds no child
 * widgets: controlRect computes where its button lies, and painting, clicks and tooltips all ask
 * it with the same row rectangle and font metrics, so the drawn button and the clickable area
 * agree. Row contents come from a TaskTrashModel, which must be the view's own model, since the
 * model pointer is cast to it unchecked. The owner supplies the callbacks at construction and
 * animates the busy circles by setting a new phase and repainting.
 */
#include "features/tasks/trash/task_trash_delegate.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/widgets/busy_circle.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Sizes in pixels, shared by the size hints, the painting and the hit test. The text start of 54
// is the inset of 16, the lead icon of 22 and another 16 of gap, so it has to change along with
// those two.
constexpr int kTaskTrashRootHeight = 64;
constexpr int kTaskTrashLoadMoreHeight = 52;
constexpr int kTaskTrashDivider = 1;
constexpr int kTaskTrashInset = 16;
constexpr int kTaskTrashLeadIcon = 22;
constexpr int kTaskTrashTextStart = 54;
constexpr int kTaskTrashButton = 40;
constexpr int kTaskTrashButtonIcon = 20;
constexpr int kTaskTrashRestoreBusy = 22;
constexpr int kTaskTrashLoadMoreIcon = 18;
constexpr int kTaskTrashLoadMoreBusy = 16;
constexpr int kTaskTrashLoadMoreGap = 8;
constexpr int kTaskTrashLoadMorePadding = 12;
constexpr int kTaskTrashLoadMoreButtonHeight = 36;

// Both measured by controlRect and drawn by _paintLoadMore, so the button's width follows the
// wording.
const QString kTaskTrashLoadMoreText = u"Daha fazla yükle"_s;

int taskTrashDividerAbove(int row) { return row > 0 ? kTaskTrashDivider : 0; }

// What is left of an item below its divider: an item at y 64 with height 65 gives a body at y 65
// with height 64.
QRect taskTrashBody(int row, const QRect &itemRect) { return itemRect.adjusted(0, taskTrashDividerAbove(row), 0, 0); }

// The division is integral: a 22 px circle in the 40 px button starts 9 px in from its left and
// top.
QRect taskTrashCentred(const QRect &box, int size)
{
    return QRect(box.x() + (box.width() - size) / 2, box.y() + (box.height() - size) / 2, size, size);
}

} // namespace

TaskTrashDelegate::TaskTrashDelegate(Actions actions, QObject *parent)
    : QStyledItemDelegate(parent), _actions(std::move(actions))
{
}

QRect TaskTrashDelegate::controlRect(const TaskTrashItem &item, int row, const QRect &itemRect,
                                     const QFontMetrics &metrics)
{
    const QRect body = taskTrashBody(row, itemRect);
    // QRect::right() is the last pixel inside, hence the + 1. In a 520 px wide first row the
    // button starts at 519 - 12 - 40 + 1 = 468 and leaves 12 px free on its right.
    if (item.kind == TaskTrashItem::Kind::root)
        return QRect(body.right() - 12 - kTaskTrashButton + 1, body.center().y() - kTaskTrashButton / 2,
                     kTaskTrashButton, kTaskTrashButton);
    // 12 + 18 + 8 + 12 = 50 px plus the text's advance. The metrics decide the width, so callers
    // must pass the same ones for drawing and for hit testing.
    const int width = kTaskTrashLoadMorePadding * 2 + kTaskTrashLoadMoreIcon + kTaskTrashLoadMoreGap
                      + metrics.horizontalAdvance(kTaskTrashLoadMoreText);
    return QRect(body.center().x() - width / 2, body.center().y() - kTaskTrashLoadMoreButtonHeight / 2, width,
                 kTaskTrashLoadMoreButtonHeight);
}

// Gives 64 for a first root, 65 for later roots and 53 for a load-more item below them. The dialog
// adds these heights up to size the list, so they must match what paint uses.
QSize TaskTrashDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &model = static_cast<const TaskTrashModel &>(*index.model());
    const bool root = model.item(index.row()).kind == TaskTrashItem::Kind::root;
    return QSize(option.rect.width(),
                 (root ? kTaskTrashRootHeight : kTaskTrashLoadMoreHeight) + taskTrashDividerAbove(index.row()));
}

void TaskTrashDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto &model = static_cast<const TaskTrashModel &>(*index.model());
    const TaskTrashItem &item = model.item(index.row());
    // The helpers change font and pen and may return early; saving and restoring here keeps that
    // from leaking into the next item.
    painter->save();
    if (index.row() > 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), kTaskTrashDivider),
                          option.palette.color(QPalette::Mid));
    const QRect button = controlRect(item, index.row(), option.rect, option.fontMetrics);
    if (item.kind == TaskTrashItem::Kind::root)
        _paintRoot(*painter, option, item, taskTrashBody(index.row(), option.rect), button);
    else
        _paintLoadMore(*painter, option, item, button);
    painter->restore();
}

void TaskTrashDelegate::_paintRoot(QPainter &painter, const QStyleOptionViewItem &option, const TaskTrashItem &item,
                                   const QRect &body, const QRect &button) const
{
    const QPalette &palette = option.palette;
    const QRect lead(body.left() + kTaskTrashInset, body.center().y() - kTaskTrashLeadIcon / 2, kTaskTrashLeadIcon,
                     kTaskTrashLeadIcon);
    painter.drawPixmap(lead, orvelIconPixmap(OrvelIcon::taskAlt, palette.color(QPalette::PlaceholderText),
                                             kTaskTrashLeadIcon));

    const int textLeft = body.left() + kTaskTrashTextStart;
    // Leaves 8 px before the button: 468 - 8 - 54 = 406 px in a 520 px row. A very narrow row
    // would give a negative width, which is cut to 0.
    const int textWidth = std::max(0, button.left() - 8 - textLeft);
    QFont titleFont = option.font;
    const QFont detailFont = smallBodyFont(option.font);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics detailMetrics(detailFont);
    // Title and detail are centred as one block with 2 px between them: heights of 20 and 16 make
    // 38, so the block starts 19 px above the body's centre.
    const int textHeight = titleMetrics.height() + 2 + detailMetrics.height();
    const int top = body.center().y() - textHeight / 2;
    painter.setFont(titleFont);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(item.title, Qt::ElideRight, textWidth));
    painter.setFont(detailFont);
    painter.setPen(item.failed ? OrvelTheme::of(palette).error() : palette.color(QPalette::PlaceholderText));
    painter.drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(item.detail, Qt::ElideRight, textWidth));

    // The circle takes the restore icon's place, in the same button box, while this row's restore
    // runs.
    if (item.busy) {
        paintBusyCircle(painter, taskTrashCentred(button, kTaskTrashRestoreBusy), 2, OrvelTheme::primary(), _phase);
        return;
    }
    painter.drawPixmap(taskTrashCentred(button, kTaskTrashButtonIcon),
                       orvelIconPixmap(OrvelIcon::restoreFromTrash, palette.color(QPalette::ButtonText),
                                       kTaskTrashButtonIcon));
}

void TaskTrashDelegate::_paintLoadMore(QPainter &painter, const QStyleOptionViewItem &option,
                                       const TaskTrashItem &item, const QRect &button) const
{
    QColor accent = OrvelTheme::primary();
    // Only the label fades while a page loads; the circle below takes the primary colour afresh
    // and stays at full strength.
    if (item.busy)
        accent.setAlphaF(0.5f);
    const QRect icon(button.left() + kTaskTrashLoadMorePadding, button.center().y() - kTaskTrashLoadMoreIcon / 2,
                     kTaskTrashLoadMoreIcon, kTaskTrashLoadMoreIcon);
    if (item.busy)
        paintBusyCircle(painter, taskTrashCentred(icon, kTaskTrashLoadMoreBusy), 2, OrvelTheme::primary(), _phase);
    else
        painter.drawPixmap(icon, orvelIconPixmap(OrvelIcon::expandMore, accent, kTaskTrashLoadMoreIcon));
    QFont label = option.font;
    label.setWeight(QFont::Medium);
    painter.setFont(label);
    painter.setPen(accent);
    // The + 1 again steps past an inclusive right edge. The text's box runs to the button's right
    // edge, so the right padding is spare room for the medium-weight label.
    const int textLeft = icon.right() + 1 + kTaskTrashLoadMoreGap;
    painter.drawText(QRect(textLeft, button.top(), button.right() - textLeft + 1, button.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, kTaskTrashLoadMoreText);
}

// Acts on the release of the left button inside the control, wherever the press began. Other event
// types go to the base class, and a release elsewhere returns false as not handled.
bool TaskTrashDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const TaskTrashItem &item = static_cast<const TaskTrashModel &>(*model).item(index.row());
    if (mouse->button() != Qt::LeftButton
        || !controlRect(item, index.row(), option.rect, option.fontMetrics).contains(mouse->position().toPoint()))
        return false;
    // A busy item's button is disabled; the dialog's own guards stop a second run as well.
    if (item.busy)
        return true;
    // Either callback may be empty, and the click is then still consumed. The id is passed by
    // value, and the item, a reference into the model, is not used after the call.
    if (item.kind == TaskTrashItem::Kind::root) {
        if (_actions.restore)
            _actions.restore(item.taskId);
    } else if (_actions.loadMore) {
        _actions.loadMore();
    }
    return true;
}

bool TaskTrashDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const TaskTrashItem &item = static_cast<const TaskTrashModel &>(*index.model()).item(index.row());
    if (event->type() == QEvent::ToolTip && item.kind == TaskTrashItem::Kind::root && !item.busy
        && controlRect(item, index.row(), option.rect, option.fontMetrics).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), u"Geri döndür"_s, view);
        return true;
    }
    // Reached for every other spot, for load-more items and for busy roots. Returning true keeps
    // the base class from showing a tooltip of its own.
    QToolTip::hideText();
    return true;
}

} // namespace orvel
