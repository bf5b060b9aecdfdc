/*
 * Lays out one cell's text at a width, caches that layout and paints it with the marks of
 * searching and editing. `setConfiguration` only marks the layout as outdated when the text would
 * flow differently; the next `layout` call builds the new one, and until then `paint`, `size` and
 * `positionAt` work with the old one. Layouts have an explicit `dispose`, called here before each
 * one is dropped.
 */
#include "editor/cells/editor_cell_text.h"

#include "editor/layout/editor_font_metrics_epoch.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {
namespace {

// A selected line break has no glyph to show; it is drawn this wide from its left edge.
constexpr double kLineBreakBlockWidth = 3;
constexpr double kComposingUnderlineWidth = 1.0;

bool isPaintableRange(int start, int end, qsizetype textLength)
{
    return start >= 0 && end >= 0 && start < end && end <= textLength;
}

} // namespace

// A field that affects how text flows has to be compared here, or a change to it would keep the
// outdated layout. The fields left out affect painting alone.
bool EditorCellText::laysOutLike(const EditorCellText &other) const
{
    return text == other.text && span == other.span && style == other.style && textScale == other.textScale &&
           textAlign == other.textAlign && hangingListPrefixes == other.hangingListPrefixes &&
           textDirection == other.textDirection;
}

void paintEditorCellTextRange(QPainter &painter, const EditorCellTextLayout &layout, QPointF offset, int start,
                              int end, const QColor &color)
{
    // Checked against the layout's own text, since the configuration may already hold a newer one.
    if (!isPaintableRange(start, end, layout.text().size()))
        return;
    for (const EditorTextBox &box : layout.getBoxesForSelection(start, end)) {
        QRectF rect = box.rect.translated(offset);
        if (rect.width() <= 0)
            rect.setWidth(kLineBreakBlockWidth);
        painter.fillRect(rect, color);
    }
}

RenderEditorCellText::RenderEditorCellText(EditorCellText configuration) : _configuration(std::move(configuration))
{
}

RenderEditorCellText::~RenderEditorCellText()
{
    if (_layout)
        _layout->dispose();
}

void RenderEditorCellText::setConfiguration(EditorCellText configuration)
{
    // The comparison needs the old configuration, so it precedes the move. Widths are at least 1,
    // so -1 matches none and forces a new layout.
    if (!configuration.laysOutLike(_configuration))
        _laidOutAt = -1;
    _configuration = std::move(configuration);
}

// The caller owns the result and must dispose it. The floor of 1 keeps zero and negative widths
// out of the layout.
std::unique_ptr<EditorCellTextLayout> RenderEditorCellText::_measure(double width) const
{
    return std::make_unique<EditorCellTextLayout>(EditorCellTextLayout::Arguments{
        .hangingListPrefixes = _configuration.hangingListPrefixes,
        .style = _configuration.style,
        .text = _configuration.text,
        .textAlign = _configuration.textAlign,
        .textScale = _configuration.textScale,
        .textSpan = _configuration.span,
        .width = std::max(width, 1.0),
        .textDirection = _configuration.textDirection});
}

double RenderEditorCellText::unwrappedWidth() const
{
    EditorTextParagraph paragraph(_configuration.span, {.direction = _configuration.textDirection,
                                                        .textScale = _configuration.textScale});
    paragraph.layout();
    const double width = paragraph.maxIntrinsicWidth();
    paragraph.dispose();
    return std::max(width, 1.0);
}

QSizeF RenderEditorCellText::layout(double maxWidth)
{
    // A width of 0.4 becomes 1, while an infinite one becomes the unwrapped width, so the cache
    // key is always a finite number.
    const double width = std::isfinite(maxWidth) ? std::max(maxWidth, 1.0) : unwrappedWidth();
    const int epoch = editorDocumentFontMetricsEpoch();
    // The epoch is part of the key because the same text at the same width can measure differently
    // once font metrics change.
    if (!_layout || _laidOutAt != width || _fontEpoch != epoch) {
        std::unique_ptr<EditorCellTextLayout> next = _measure(width);
        if (_layout)
            _layout->dispose();
        _layout = std::move(next);
        _laidOutAt = width;
        _fontEpoch = epoch;
    }
    return size();
}

QSizeF RenderEditorCellText::size() const
{
    return _layout ? QSizeF(_layout->width(), _layout->height()) : QSizeF();
}

// Measures with a throwaway layout, so asking for a height leaves the cached layout and what is
// painted from it untouched. Each call pays for a full layout.
double RenderEditorCellText::heightForWidth(double width) const
{
    const std::unique_ptr<EditorCellTextLayout> measured =
        _measure(std::isfinite(width) ? width : unwrappedWidth());
    const double height = measured->height();
    measured->dispose();
    return height;
}

double RenderEditorCellText::baseline() const { return _layout->lines().first().baseline; }

EditorTextPosition RenderEditorCellText::positionAt(QPointF point) const
{
    return _layout->getPositionForOffset(point);
}

// Paints from back to front: matches, the active match over them, the selection, the text, then
// the composing underline and the caret. Fills placed after the text would tint the glyphs.
void RenderEditorCellText::paint(QPainter &painter, QPointF offset) const
{
    if (!_layout)
        return;
    const EditorCellText &c = _configuration;
    const qsizetype length = c.text.size();
    painter.save();
    painter.setClipRect(QRectF(offset, size()), Qt::IntersectClip);
    for (const EditorTextRange &range : c.highlights)
        paintEditorCellTextRange(painter, *_layout, offset, range.start, range.end,
                                 QColor::fromRgba(EditorCellText::kHighlightColor));
    if (c.activeMatch)
        paintEditorCellTextRange(painter, *_layout, offset, c.activeMatch->start, c.activeMatch->end,
                                 QColor::fromRgba(EditorCellText::kActiveMatchColor));
    const std::optional<EditorEditingValue> &value = c.value;
    // A collapsed selection has equal ends, which the range check turns away, so nothing is filled
    // for it.
    if (value && c.showCaret)
        paintEditorCellTextRange(painter, *_layout, offset, value->selection.start(), value->selection.end(),
                                 c.selectionColor);
    _layout->paint(painter, offset);
    // The editing value is set separately from the text and may run past its end, so the range is
    // checked before boxes are asked for.
    if (value && value->isComposing() && value->composing.end <= length) {
        painter.setPen(QPen(c.caretColor, kComposingUnderlineWidth));
        for (const EditorTextBox &box : _layout->getBoxesForSelection(value->composing.start, value->composing.end)) {
            const QRectF rect = box.rect.translated(offset);
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }
    // An offset equal to the length is allowed: it is the caret after the last character.
    if (value && c.showCaret && value->selection.isValid() && value->selection.isCollapsed() &&
        value->selection.extentOffset <= length)
        painter.fillRect(
            _layout->caretRect({value->selection.extentOffset, value->selection.affinity}).translated(offset),
            c.caretColor);
    painter.restore();
}

} // namespace orvel
