/*
 * Draws a target row by hand from the item's roles: background, icon, title, optional subtitle and
 * a tick. The base class is not called, so a row is highlighted by SelectedRole and not by the
 * view's own selection. Painting and sizing both read SubtitleRole, so height and content agree.
 */
#include "features/timer/timer_target_row_delegate.h"

#include "features/shared/document/text_styles.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QPainter>

namespace orvel {
namespace {

constexpr int kTargetIconSize = 20;
constexpr int kTargetRowPadding = 10;
constexpr int kTargetRowHeight = 40;
constexpr int kTargetRowWithSubtitleHeight = 52;

} // namespace

void TimerTargetRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for many rows; the saved state keeps this row's font and pen from
    // reaching the next.
    painter->save();
    const bool selected = index.data(SelectedRole).toBool();
    const QPalette &colors = option.palette;
    // The chosen record's tint comes first, so hovering does not change it.
    if (selected)
        painter->fillRect(option.rect, mixColors(colors.color(QPalette::Base), OrvelTheme::primary(), 0.18));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, mixColors(colors.color(QPalette::Base), colors.color(QPalette::Text), 0.05));

    // From here `area` shrinks to what is left for text. In a row 300 wide starting at 0 it runs
    // from 10 to 289; the icon moves its left edge to 42, and a tick moves its right edge to 261.
    QRect area = option.rect.adjusted(kTargetRowPadding, 0, -kTargetRowPadding, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, QRect(area.left(), area.center().y() - kTargetIconSize / 2, kTargetIconSize, kTargetIconSize));
    area.setLeft(area.left() + kTargetIconSize + 12);
    if (selected) {
        painter->drawPixmap(area.right() - kTargetIconSize, area.center().y() - kTargetIconSize / 2,
                            orvelIconPixmap(OrvelIcon::check, OrvelTheme::primary(), kTargetIconSize));
        area.setRight(area.right() - kTargetIconSize - 8);
    }

    const QString subtitle = index.data(SubtitleRole).toString();
    const QFontMetrics titleMetrics(option.font);
    const QFont small = smallBodyFont(option.font);
    const QFontMetrics smallMetrics(small);
    // Title and subtitle are centred as one block with a gap of 2; without a subtitle the title is
    // centred alone.
    const int textHeight = titleMetrics.height() + (subtitle.isEmpty() ? 0 : smallMetrics.height() + 2);
    int top = area.center().y() - textHeight / 2;
    painter->setFont(option.font);
    painter->setPen(colors.color(QPalette::Text));
    painter->drawText(QRect(area.left(), top, area.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));
    if (!subtitle.isEmpty()) {
        top += titleMetrics.height() + 2;
        painter->setFont(small);
        painter->setPen(colors.color(QPalette::PlaceholderText));
        painter->drawText(QRect(area.left(), top, area.width(), smallMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(subtitle, Qt::ElideRight, area.width()));
    }
    painter->restore();
}

QSize TimerTargetRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row that never had the role set reads as an empty string and gets the height of 40 instead
    // of 52.
    const int height = index.data(SubtitleRole).toString().isEmpty() ? kTargetRowHeight : kTargetRowWithSubtitleHeight;
    return {option.rect.width(), height};
}

} // namespace orvel
