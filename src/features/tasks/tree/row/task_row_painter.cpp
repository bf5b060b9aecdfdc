/*
 * Paints one task row or one section header from rectangles, facts and font measures that are
 * worked out beforehand, so nothing here decides where a part lies. Both entry points save the
 * painter, switch on antialiasing, paint from back to front and restore the painter at the end.
 * The helpers in between leave pen, brush and font changed, so each sets what it needs before it
 * draws. Icons and rounded boxes go through the application-wide QPixmapCache under keys that
 * describe their look, so that a repaint mostly copies ready pictures.
 */
#include "features/tasks/tree/row/task_row_painter.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/planner/overtime_warning.h"

#include <qdrawutil.h>
#include <QPainterPath>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

// The opacities are factors from 0 to 1. The two for dragged handles are set on the painter; the
// others scale a colour's own alpha through taskRowAlpha.
constexpr double kTaskRowHighlightFill = 0.09;
constexpr double kTaskRowHighlightBorder = 0.52;
constexpr double kTaskRowHoverTint = 0.08;
constexpr double kTaskRowDisabledOpacity = 0.38;
constexpr double kTaskRowDraggedHandleOpacity = 0.3;
constexpr double kTaskRowHeaderDraggedOpacity = 0.25;
constexpr double kTaskRowOutlineVariant = 0.72;
constexpr double kTaskRowBadgeTint = 0.12;
constexpr double kTaskRowProgressTrack = 0.25;
constexpr int kTaskRowCheckboxSize = 18;

// Multiplies the alpha instead of replacing it, so a colour that is already translucent stays in
// proportion: alpha 0.5 with opacity 0.5 gives 0.25.
QColor taskRowAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// Rows repeat the same few icons in the same few colours: each is drawn once.
QPixmap taskRowIcon(OrvelIcon icon, const QColor &color, int size)
{
    // rgba() carries the alpha too, so a dimmed icon and its full-strength twin get separate
    // entries. The prefix keeps these keys apart from others in the shared cache.
    const QString key = QStringLiteral("orvel-task-row-icon-%1-%2-%3").arg(int(icon)).arg(color.rgba()).arg(size);
    QPixmap pixmap;
    // The cache may drop entries when it is full, so a miss can happen at any time and simply
    // draws the icon again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = orvelIconPixmap(icon, color, size);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void drawTaskRowIcon(QPainter &painter, OrvelIcon icon, const QColor &color, const QRect &box, int size)
{
    // Whole-pixel centring: an odd remainder goes to the right and bottom. A 17 px icon in a 32 px
    // box gets 7 px on the left and 8 px on the right.
    const QRect target(box.left() + (box.width() - size) / 2, box.top() + (box.height() - size) / 2, size, size);
    painter.drawPixmap(target, taskRowIcon(icon, color, size));
}

// Fills the circle behind a hovered control, so it has to be drawn before the icon. The inset of
// one pixel keeps the soft edge inside the button.
void drawTaskRowHover(QPainter &painter, const QRect &button, const QColor &text)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(taskRowAlpha(text, kTaskRowHoverTint));
    painter.drawEllipse(QRectF(button).adjusted(1, 1, -1, -1));
}

void drawTaskRowFocusRing(QPainter &painter, const QRect &box)
{
    painter.setPen(QPen(OrvelTheme::primary(), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path, so moving a 2 px pen in by 1 px puts the ring's outer edge
    // exactly on the edge of the box.
    painter.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 5, 5);
}

// A rounded box whose border of `width` lies inside `rect`.
void drawTaskRowRoundedBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
                    qreal width)
{
    // Qt strokes half the pen width on either side of the path. A 1.2 px border is therefore drawn
    // on a path 0.6 px inside the rectangle.
    const qreal inset = width / 2;
    painter.setBrush(fill);
    // A QPen of width 0 would still draw a one-pixel cosmetic line, so a box without a border
    // needs NoPen.
    painter.setPen(width > 0 ? QPen(border, width) : QPen(Qt::NoPen));
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
}

// The same box. Stroking a long antialiased outline is the dearest part of painting a row, so
// the box is drawn once per look into a small picture whose edges are stretched to the row.
void drawTaskRowBox(QPainter &painter, const QRect &rect, qreal radius, const QColor &fill, const QColor &border, qreal width)
{
    // The corner square has to hold the whole curve and its border, plus one pixel to spare.
    // Radius 5 and width 1 give a corner of 7 and a side of 15: two corners with a single pixel
    // between them, which is the part that stretches.
    const int corner = int(std::ceil(radius + width)) + 1;
    const int side = 2 * corner + 1;
    // Below this size the four corners would overlap, so small boxes are drawn directly.
    if (rect.width() < side || rect.height() < side) {
        drawTaskRowRoundedBox(painter, rect, radius, fill, border, width);
        return;
    }
    // The picture is made in device pixels to stay sharp on scaled screens. The ratio is part of
    // the key, because the same box may be painted on screens with different scaling.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The row's size is left out on purpose: one picture serves every width and height. Lengths
    // are keyed in hundredths, so 1.2 becomes 120. A new parameter that changes the look must be
    // added here, or boxes would share the wrong picture.
    const QString key = QStringLiteral("orvel-task-row-box-%1-%2-%3-%4-%5")
                            .arg(fill.rgba())
                            .arg(border.rgba())
                            .arg(qRound(width * 100))
                            .arg(qRound(radius * 100))
                            .arg(qRound(ratio * 100));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(QSize(side, side) * ratio);
        // Must be set before the painter opens, so that the box is drawn in logical coordinates
        // from 0 to side.
        picture.setDevicePixelRatio(ratio);
        // A new QPixmap has undefined content; without this the area outside the round corners
        // would show garbage.
        picture.fill(Qt::transparent);
        QPainter box(&picture);
        box.setRenderHint(QPainter::Antialiasing);
        drawTaskRowRoundedBox(box, QRectF(0, 0, side, side), radius, fill, border, width);
        // The painter has to let go of the picture before the cache takes a shared copy of it.
        box.end();
        QPixmapCache::insert(key, picture);
    }
    // Only the picture's uniform middle row and column are stretched: scaled without smoothing
    // they show the same colours (a filtered stretch differs by rounding only), and the row is
    // spared a filtered read of every pixel.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    qDrawBorderPixmap(&painter, rect, QMargins(corner, corner, corner, corner), picture);
    // Puts the caller's hint back, since the icons that follow use the same painter.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// Text wider than the rectangle runs on past it, because clipping is off. Callers whose text can
// be too long, such as the chip and the section label, shorten it first.
void drawTaskRowText(QPainter &painter, const QRect &rect, const QFont &font, const QColor &color, const QString &text)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// Draws the title from the line breaks stored in the geometry. They are ranges into the title, so
// geometry and facts must come from the same text; no lines means nothing is drawn.
void paintTaskRowTitle(QPainter &painter, const TaskRowGeometry &g, const TaskRowFacts &facts, const TaskRowMeasures &measures,
                const QColor &color)
{
    // A copy, so that striking out a completed title leaves the shared measuring font alone.
    QFont font = measures.body.font();
    font.setStrikeOut(facts.isCompleted());
    painter.setFont(font);
    painter.setPen(color);
    const QString &title = facts.task->title();
    const int lineHeight = int(std::ceil(measures.body.lineHeight()));
    const int lines = int(g.titleLines.size());
    // Centres the block of lines: one 20 px line in a 40 px title area starts 10 px down. A block
    // taller than the area starts at its top instead of above it.
    int y = g.title.top() + std::max(0, (g.title.height() - lines * lineHeight) / 2);
    painter.save();
    // Leaves two pixels beyond the right edge for glyphs that overhang. This replaces the
    // painter's current clip, which is why it sits between save and restore.
    painter.setClipRect(g.title.adjusted(0, 0, 2, 0));
    for (const TaskRowTextWidths::Line &line : g.titleLines) {
        const QRect lineRect(g.title.left(), y, g.title.width(), lineHeight);
        // The dense layout ignores the line's range and elides the whole title, which suits a
        // single entry in titleLines. Otherwise each entry cuts its own piece out of the title.
        const QString text = facts.dense ? QFontMetrics(font).elidedText(title, Qt::ElideRight, g.title.width())
                                         : title.mid(line.start, line.length);
        painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        y += lineHeight;
    }
    painter.restore();
}

void paintTaskRowCheckbox(QPainter &painter, const QRect &box, bool checked, const ThemeColors &colors)
{
    // Divided as a floating-point value, so the square may sit on half pixels: an 18 px square in
    // a 27 px box starts at 4.5.
    const QRectF square(box.left() + (box.width() - kTaskRowCheckboxSize) / 2.0,
                        box.top() + (box.height() - kTaskRowCheckboxSize) / 2.0, kTaskRowCheckboxSize,
                        kTaskRowCheckboxSize);
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(OrvelTheme::primary());
        painter.drawRoundedRect(square, 3, 3);
        painter.setPen(QPen(OrvelTheme::onPrimary(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF origin = square.topLeft();
        // The tick's three points are fixed offsets inside the 18 px square and do not follow
        // kTaskRowCheckboxSize, so both have to change together.
        painter.drawPolyline(QPolygonF({origin + QPointF(4, 9.5), origin + QPointF(7.5, 13), origin + QPointF(14, 5.5)}));
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.mutedText, 2));
    // Half of the 2 px pen lies outside this inset path, so the outline covers the same 18 px as
    // the filled square, and its outer corner radius is 2 + 1 = 3, as there. Ticking a task
    // therefore does not make the box jump.
    painter.drawRoundedRect(square.adjusted(1, 1, -1, -1), 2, 2);
}

void paintTaskRowBadge(QPainter &painter, const QRect &rect, int score, const TaskRowMeasures &measures,
                const OrvelTheme &theme)
{
    // The score picks one colour for border, icon and text, and a faint tint of it fills the
    // badge.
    const QColor color = overtime::badgeColor(theme, score);
    painter.setRenderHint(QPainter::Antialiasing);
    drawTaskRowBox(painter, rect, 6, taskRowAlpha(color, kTaskRowBadgeTint), color, 1);
    const QRect icon(rect.left() + 6, rect.top() + (rect.height() - kTaskRowBadgeIconSize) / 2, kTaskRowBadgeIconSize,
                     kTaskRowBadgeIconSize);
    painter.drawPixmap(icon, taskRowIcon(OrvelIcon::warning, color, kTaskRowBadgeIconSize));
    // QRect::right() is the last pixel inside the rectangle, so adding 5 leaves a gap of four
    // pixels after the icon.
    drawTaskRowText(painter, QRect(icon.right() + 5, rect.top(), rect.right() - icon.right() - 5, rect.height()),
             measures.badge.font(), color, overtime::badgeText(score, true));
}

void paintTaskRowChip(QPainter &painter, const QRect &rect, const TaskRowChip &chip, const TaskRowMeasures &measures,
               const OrvelTheme &theme)
{
    const ThemeColors &colors = theme.colors();
    const QColor primary = OrvelTheme::primary();
    const QColor content = chip.assigned ? theme.accentText() : colors.mutedText;
    // An assigned chip takes the primary colour, an unassigned one the muted theme colours. The
    // label and both icons follow through `content`.
    if (chip.assigned)
        drawTaskRowBox(painter, rect, 5, taskRowAlpha(primary, 0.10), taskRowAlpha(primary, 0.42), 1);
    else
        drawTaskRowBox(painter, rect, 5, taskRowAlpha(colors.background, 0.32), taskRowAlpha(colors.outline, kTaskRowOutlineVariant), 1);
    const TaskRowChipParts parts = taskRowChipParts(rect);
    // Any icon kind other than folder or globe falls back to the assignment icon.
    const OrvelIcon icon = chip.icon == TaskRowChip::Icon::folder  ? OrvelIcon::folder
                           : chip.icon == TaskRowChip::Icon::globe ? OrvelIcon::globe
                                                                   : OrvelIcon::assignment;
    painter.drawPixmap(parts.icon, taskRowIcon(icon, content, kTaskRowChipIconSize));
    // The label is measured in the very font it is drawn in; eliding with the other weight could
    // cut it too early or too late.
    const QFont &font = (chip.assigned ? measures.labelStrong : measures.label).font();
    const QString label = QFontMetrics(font).elidedText(chip.label, Qt::ElideRight, parts.label.width());
    drawTaskRowText(painter, parts.label, font, content, label);
    painter.drawPixmap(parts.arrow, taskRowIcon(OrvelIcon::expandMore, content, kTaskRowChipArrowSize));
}

void paintTaskRowButton(QPainter &painter, const QRect &button, OrvelIcon icon, const QColor &color, bool hovered,
                 const QColor &text)
{
    // An empty rectangle means the geometry gave this button no place in the row.
    if (button.isEmpty())
        return;
    if (hovered)
        drawTaskRowHover(painter, button, text);
    // The icon goes on top of the hover circle. The two colours are separate, so a
    // primary-coloured flag or timer still gets the neutral hover tint.
    drawTaskRowIcon(painter, icon, color, button, kTaskRowIconSize);
}

} // namespace

QColor taskRowSecondaryColor(const QPalette &palette)
{
    return mixColors(OrvelTheme::of(palette).colors().text, OrvelTheme::primary(), 0.4);
}

// facts.task must not be null, and the geometry must have been made for these facts: the chip, for
// one, is drawn at g.chip without checking that the rectangle has a size. For the box, a highlight
// wins over an overtime warning, and the warning over the plain look.
void paintTaskRow(QPainter &painter, const TaskRowGeometry &g, const TaskRowFacts &facts,
                  const TaskRowMeasures &measures, const TaskRowPaintState &state, const QPalette &palette)
{
    const OrvelTheme &theme = OrvelTheme::of(palette);
    const ThemeColors &colors = theme.colors();
    const QColor primary = OrvelTheme::primary();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The box.
    if (facts.highlighted)
        drawTaskRowBox(painter, g.frame, kTaskRowCornerRadius, taskRowAlpha(primary, kTaskRowHighlightFill),
                taskRowAlpha(primary, kTaskRowHighlightBorder), 1.2);
    else if (facts.warns())
        drawTaskRowBox(painter, g.frame, kTaskRowCornerRadius, colors.surface,
                overtimeTextColor(theme, facts.overtime.score()), 1.2);
    else
        drawTaskRowBox(painter, g.frame, kTaskRowCornerRadius, colors.surface, colors.outline, 1);
    // Laid over the finished box with a transparent fill, so the border chosen above stays in
    // place while the outline fades in. The factor also scales the alpha: 0.5 draws it at half
    // strength.
    if (state.dropOutline > 0)
        drawTaskRowBox(painter, g.frame, 7, Qt::transparent, taskRowAlpha(primary, state.dropOutline), 1.5);

    // The first line.
    const auto hovered = [&](TaskRowControl control) { return state.hovered == control; };
    if (!g.handle.isEmpty()) {
        painter.setOpacity(state.dragged ? kTaskRowDraggedHandleOpacity : 1.0);
        drawTaskRowIcon(painter, OrvelIcon::dragIndicator, colors.mutedText, g.handle, kTaskRowHandleIconSize);
        // Without this reset the rest of the row would fade along with a dragged handle.
        painter.setOpacity(1.0);
    }
    if (hovered(TaskRowControl::checkbox))
        drawTaskRowHover(painter, g.checkbox, colors.text);
    paintTaskRowCheckbox(painter, g.checkbox, facts.isCompleted(), colors);
    // The warning colour applies to the title even when a highlight has taken over the box, so a
    // late task stays recognisable.
    paintTaskRowTitle(painter, g, facts, measures, facts.warns() ? overtimeTextColor(theme, facts.overtime.score()) : colors.text);
    const bool prioritized = facts.task->isPrioritized();
    paintTaskRowButton(painter, g.prioritize, prioritized ? OrvelIcon::flagFilled : OrvelIcon::flag,
                prioritized ? primary : colors.text, hovered(TaskRowControl::prioritize), colors.text);
    paintTaskRowButton(painter, g.edit, OrvelIcon::edit, colors.text, hovered(TaskRowControl::edit), colors.text);
    paintTaskRowButton(painter, g.subtask, OrvelIcon::indentArrow, colors.text, hovered(TaskRowControl::subtask), colors.text);
    // A task that can't be deferred keeps its button, dimmed and without a hover circle, so the
    // buttons beside it do not shift.
    paintTaskRowButton(painter, g.defer, OrvelIcon::deferToEnd,
                facts.canDefer ? colors.text : taskRowAlpha(colors.mutedText, kTaskRowDisabledOpacity),
                facts.canDefer && hovered(TaskRowControl::defer), colors.text);
    paintTaskRowButton(painter, g.timer, state.timerRunning ? OrvelIcon::timer : OrvelIcon::play,
                state.timerRunning ? primary : colors.text, hovered(TaskRowControl::timer), colors.text);
    paintTaskRowButton(painter, g.remove, OrvelIcon::deleteBin, colors.text, hovered(TaskRowControl::remove), colors.text);

    // The second line.
    const QFont &small = measures.small.font();
    const Task &task = *facts.task;
    drawTaskRowText(painter, g.created, small, colors.mutedText, taskRowDayText(TaskRowDay::created, task.createdAt()));
    // The optional dates are dereferenced only after this kind of check; the creation date above
    // is always drawn.
    if (task.routineDate())
        drawTaskRowText(painter, g.routineDay, small, theme.accentText(),
                        taskRowDayText(TaskRowDay::routine, *task.routineDate()));
    if (task.plannedDate())
        drawTaskRowText(painter, g.planned, small, taskRowSecondaryColor(palette),
                 taskRowDayText(TaskRowDay::planned, *task.plannedDate()));
    // The rectangle decides whether the badge appears, not the score, so painting follows what the
    // layout made room for.
    if (!g.overtime.isEmpty())
        paintTaskRowBadge(painter, g.overtime, facts.overtime.score(), measures, theme);
    // The chip and the plain assignment name exclude each other, and the chip wins if both are
    // present.
    if (facts.chip)
        paintTaskRowChip(painter, g.chip, *facts.chip, measures, theme);
    else if (!g.assignmentName.isEmpty())
        drawTaskRowText(painter, g.assignmentName, small, theme.accentText(), facts.assignmentName);

    // Below the box.
    if (facts.progress) {
        const QRectF track(g.progress);
        painter.setPen(Qt::NoPen);
        painter.setBrush(taskRowAlpha(colors.outline, kTaskRowProgressTrack));
        painter.drawRoundedRect(track, 1.5, 1.5);
        // Keeps the bar inside its track when the value is out of range: 1.2 fills it and -0.1
        // leaves it empty. On a 200 px track, 0.25 gives a 50 px bar.
        const double share = std::clamp(*facts.progress, 0.0, 1.0);
        if (share > 0) {
            painter.setBrush(primary);
            painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 1.5, 1.5);
        }
    }
    // Drawn last so that no other part covers the ring.
    if (state.focused != TaskRowControl::none)
        drawTaskRowFocusRing(painter, g.rectOf(state.focused));
    painter.restore();
}

// Unlike a task row, a header has no box of its own: a background appears only while something is
// dragged over it.
void paintTaskSectionHeader(QPainter &painter, const TaskSectionHeaderGeometry &g, const TaskSectionHeaderFacts &facts,
                            const TaskRowMeasures &measures, const TaskSectionHeaderPaintState &state,
                            const QPalette &palette)
{
    const ThemeColors &colors = OrvelTheme::of(palette).colors();
    const QColor primary = OrvelTheme::primary();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The fade reaches at most a tenth of the primary colour's alpha; half way in it is 0.05.
    // Width 0 leaves out the border.
    if (state.dropHighlight > 0)
        drawTaskRowBox(painter, g.box, 6, taskRowAlpha(primary, 0.10 * state.dropHighlight), Qt::transparent, 0);
    if (!g.handle.isEmpty()) {
        // Comes before the opacity change, so the hover circle keeps its strength while the handle
        // is dragged.
        if (state.hovered == TaskSectionHeaderControl::handle)
            drawTaskRowHover(painter, g.handle, colors.text);
        painter.setOpacity(state.dragged ? kTaskRowHeaderDraggedOpacity : 1.0);
        drawTaskRowIcon(painter, OrvelIcon::dragIndicator, colors.mutedText, g.handle, kTaskSectionHeaderIconSize);
        painter.setOpacity(1.0);
        // Waits until the opacity is back at 1.0, so the ring is not faded by a drag.
        if (state.handleFocused)
            drawTaskRowFocusRing(painter, g.handle);
    }
    drawTaskRowIcon(painter, OrvelIcon::folder, primary, g.folder, kTaskSectionHeaderIconSize);
    const QFont &font = measures.headerLabel.font();
    drawTaskRowText(painter, g.label, font, colors.text,
             QFontMetrics(font).elidedText(facts.label, Qt::ElideRight, g.label.width()));
    // An empty rectangle hides the button altogether, while deferEnabled only dims it and stops
    // the hover circle.
    if (!g.defer.isEmpty()) {
        if (facts.deferEnabled && state.hovered == TaskSectionHeaderControl::defer)
            drawTaskRowHover(painter, g.defer, colors.text);
        drawTaskRowIcon(painter, OrvelIcon::deferToEnd,
                 facts.deferEnabled ? colors.text : taskRowAlpha(colors.mutedText, kTaskRowDisabledOpacity), g.defer,
                 kTaskSectionHeaderIconSize);
    }
    painter.restore();
}

} // namespace orvel
