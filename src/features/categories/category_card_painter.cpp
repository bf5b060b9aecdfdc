/*
 * Paints category cards and the two floating images shown while one is dragged.
 * categoryCardLayout() turns a card's facts into rectangles, and paintCategoryCard() draws into
 * those rectangles, so both must be given the same facts and base font. Colours come from the
 * theme found through the palette. Each public paint function saves and restores the painter, so
 * its pen, font and scaling do not leak into the next drawing.
 */
#include "features/categories/category_card_painter.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/shared/document/text_styles.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCardIconSize = 20;
constexpr qreal kCardRadius = 10;
constexpr qreal kCardFadedOpacity = 0.35;
constexpr qreal kCardHoverTint = 0.10;
// At full lift the proxy is 1.2 % larger: a width of 500 becomes 506.
constexpr qreal kProxyGrowth = 0.012;

QFont cardNameFont(const QFont &base) { return smallTitleFont(base); }

// Scales the alpha the colour already has: 0.5 at an opacity of 0.35 becomes 0.175.
QColor cardFaded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

void drawCardIcon(QPainter &painter, const QRect &slot, OrvelIcon icon, const QColor &color)
{
    // The added 1 makes up for center() rounding down in slots of even size. In a slot of 34
    // starting at 0 the centre is 16, so the icon starts at 7 and leaves 7 on either side.
    const QRect box(slot.center().x() - kCardIconSize / 2 + 1, slot.center().y() - kCardIconSize / 2 + 1, kCardIconSize, kCardIconSize);
    painter.drawPixmap(box, orvelIconPixmap(icon, color, kCardIconSize));
}

// The text is cut with an ellipsis to the width of its rectangle, so a long name does not run
// under the badge or the buttons.
void drawCardText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

// A card lifted off the page: a soft shadow under a surface-coloured rounded box.
void drawRaisedCard(QPainter &painter, const QRectF &box, const QColor &surface, const QPen &outline)
{
    painter.setPen(Qt::NoPen);
    // Four faint boxes, each a pixel larger on every side and all moved down by 2, overlap into a
    // shadow that is darkest near the card. The widest reaches 2 above the box and 6 below it. The
    // card is drawn last and covers their middle.
    for (int step = 1; step <= 4; ++step) {
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawRoundedRect(box.adjusted(-step, -step + 2, step, step + 2), kCardRadius + step, kCardRadius + step);
    }
    painter.setPen(outline);
    painter.setBrush(surface);
    painter.drawRoundedRect(box, kCardRadius, kCardRadius);
}

} // namespace

// Below the warning score the badge size is empty and the name keeps that room.
// paintCategoryCard() uses the same threshold for its warning colours, so the two must change
// together.
CategoryCardGeometry categoryCardLayout(const QRect &row, const CategoryCardFacts &facts, const QFont &base)
{
    const QSize badge =
        facts.overtimeScore < overtime::kWarningScore ? QSize() : overtime::compactBadgeSize(base, facts.overtimeScore);
    return categoryCardGeometry(row, facts.depth, badge);
}

// Three tasks and one routine give "3 görev · 1 rutin · " followed by the formatted total time.
QString categoryCardSubtitle(const CategoryCardFacts &facts)
{
    return QString::number(facts.taskCount) + u" görev · "_s + QString::number(facts.routineCount) + u" rutin · "_s
           + formatCategoryTime(facts.totalSeconds);
}

// The timer's text names what a click would do, so it depends on whether the timer runs. The body
// and none yield an empty string.
QString categoryCardToolTip(const CategoryCardFacts &facts, CategoryCardControl control)
{
    switch (control) {
    case CategoryCardControl::sortHandle:
        return u"Sıralamak için sürükle"_s;
    case CategoryCardControl::reparentHandle:
        return u"Alt kategori yapmak için sürükle"_s;
    case CategoryCardControl::timer:
        return facts.timerRunning ? u"Kategori kronometresini durdur"_s : u"Kategori için kronometreyi başlat"_s;
    case CategoryCardControl::priority:
        return u"Kategori önceliği: "_s + QString::number(facts.category.priority());
    case CategoryCardControl::timeEntries:
        return u"Kategori süre kayıtları"_s;
    case CategoryCardControl::remove:
        return u"Kategoriyi sil"_s;
    case CategoryCardControl::body:
    case CategoryCardControl::none:
        break;
    }
    return {};
}

// Draws from back to front: the card, the drop outline, the hover tint, then icons and text, so
// that the tint lies under the icon it marks.
void paintCategoryCard(QPainter &painter, const CategoryCardGeometry &geometry, const CategoryCardFacts &facts,
                       const CategoryCardPaintState &state, const QPalette &palette, const QFont &base)
{
    const OrvelTheme &theme = OrvelTheme::of(palette);
    const ThemeColors &colors = theme.colors();
    const bool warns = facts.overtimeScore >= overtime::kWarningScore;
    const QColor warning = overtimeTextColor(theme, facts.overtimeScore);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal border = warns ? 2 : 1;
    // A pen is centred on its path, so the box shrinks by half the border: 1 for the warning
    // border of 2, and 0.5 for the plain one. The stroke then stays inside the card.
    const QRectF box = QRectF(geometry.card).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    painter.setPen(QPen(warns ? warning : colors.outline, border));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    // The value also serves as the outline's opacity, so the outline can fade in and out; at 0
    // nothing is drawn.
    if (state.dropHighlight > 0) {
        painter.setPen(QPen(cardFaded(OrvelTheme::primary(), state.dropHighlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(geometry.card).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    }
    // The body is left out, or the whole card would be tinted under the pointer.
    if (state.hovered != CategoryCardControl::none && state.hovered != CategoryCardControl::body) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(cardFaded(colors.text, kCardHoverTint));
        painter.drawRoundedRect(geometry.rectOf(state.hovered), 8, 8);
    }

    // The handle a drag began on fades to 35 % of its opacity, while the rest of the card keeps
    // its look.
    const bool sortDragged = state.dragged == CategoryCardControl::sortHandle;
    const bool folderDragged = state.dragged == CategoryCardControl::reparentHandle;
    drawCardIcon(painter, geometry.sortHandle, OrvelIcon::dragIndicator,
             sortDragged ? cardFaded(colors.mutedText, kCardFadedOpacity) : colors.mutedText);
    drawCardIcon(painter, geometry.reparentHandle, OrvelIcon::folder,
             folderDragged ? cardFaded(OrvelTheme::primary(), kCardFadedOpacity) : OrvelTheme::primary());

    drawCardText(painter, geometry.name, facts.category.name(), cardNameFont(base), warns ? warning : colors.text);
    drawCardText(painter, geometry.subtitle, categoryCardSubtitle(facts), smallBodyFont(base), colors.mutedText);
    if (!geometry.badge.isEmpty())
        overtime::paintCompactBadge(painter, geometry.badge, facts.overtimeScore, base, theme);

    const QColor iconColor = palette.color(QPalette::ButtonText);
    drawCardIcon(painter, geometry.timer, facts.timerRunning ? OrvelIcon::timer : OrvelIcon::play,
             facts.timerRunning ? OrvelTheme::primary() : iconColor);
    // Priorities 4 and 5 get the filled, coloured flag; 3 and below get the outline in the
    // ordinary icon colour.
    const bool pressing = facts.category.priority() >= 4;
    drawCardIcon(painter, geometry.priority, pressing ? OrvelIcon::flagFilled : OrvelIcon::flag,
             pressing ? kCategoryPriorityFlagColor : iconColor);
    drawCardIcon(painter, geometry.timeEntries, OrvelIcon::history, iconColor);
    drawCardIcon(painter, geometry.remove, OrvelIcon::deleteBin, iconColor);
    painter.restore();
}

// A raised box with the folder icon and the name, without the subtitle or the buttons. The icon
// slot covers 8 to 38 from the left, and the text starts at 44.
void paintCategoryDragImage(QPainter &painter, const QRect &rect, const QString &name, const QPalette &palette,
                            const QFont &base)
{
    const ThemeColors &colors = OrvelTheme::of(palette).colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawRaisedCard(painter, rect, colors.surface, QPen(colors.outline, 1));
    const QRect icon(rect.left() + 8, rect.top(), 30, rect.height());
    drawCardIcon(painter, icon, OrvelIcon::folder, OrvelTheme::primary());
    drawCardText(painter, rect.adjusted(icon.width() + 14, 0, -12, 0), name, cardNameFont(base), colors.text);
    painter.restore();
}

void paintCategoryReorderProxy(QPainter &painter, const QRect &rect, const QString &name, qreal lift,
                               const QPalette &palette, const QFont &base)
{
    const ThemeColors &colors = OrvelTheme::of(palette).colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = 1 + kProxyGrowth * lift;
    // Moves the centre to the origin, scales and moves back, so the proxy grows evenly on all
    // sides instead of away from the painter's origin. With a lift of 0 the size is unchanged.
    painter.translate(QRectF(rect).center());
    painter.scale(scale, scale);
    painter.translate(-QRectF(rect).center());
    drawRaisedCard(painter, QRectF(rect).adjusted(1, 1, -1, -1), colors.surface, QPen(OrvelTheme::primary(), 2));
    // The padding of 8, the handle size of 30 and the gap of 10 before the name repeat the card
    // geometry's constants, so the icons and the name keep their horizontal places when a card
    // turns into its proxy. A change there has to be made here too.
    const QRect sort(rect.left() + 8, rect.top(), 30, rect.height());
    const QRect folder(sort.right() + 1, rect.top(), 30, rect.height());
    drawCardIcon(painter, sort, OrvelIcon::dragIndicator, colors.mutedText);
    drawCardIcon(painter, folder, OrvelIcon::folder, OrvelTheme::primary());
    // The name takes the full height, so it is centred vertically instead of sitting above a
    // subtitle line.
    drawCardText(painter, QRect(folder.right() + 11, rect.top(), rect.right() - folder.right() - 22, rect.height()), name,
               cardNameFont(base), colors.text);
    painter.restore();
}

} // namespace orvel
