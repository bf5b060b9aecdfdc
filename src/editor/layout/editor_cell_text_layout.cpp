/*
 * Lays out one cell's text with one of two engines, chosen once in the constructor: the
 * hanging-prefix paragraph if it can be built, otherwise a plain text paragraph. Whichever engine
 * is set also supplies _lines, the list that the line-based queries share. Later calls branch on
 * whether _paragraph is set and convert the engine's answer to the common types. Moving the caret
 * vertically chains three of these queries: position to line, position to x, then point back to
 * position.
 */
#include "editor/layout/editor_cell_text_layout.h"

#include "editor/layout/cell_layout_errors.h"
#include "editor/layout/editor_caret_width.h"
#include "editor/layout/editor_visual_line_preparation.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A selected line feed has no glyph; its box is widened so the selection shows it.
constexpr double kLineBreakBoxWidth = 3;

// True if some line of the text starts with a bullet, a hyphen or digits and a dot, followed by at
// least one space: "12. x" matches, "12.x" does not.
bool hasLiteralPrefix(const QString &text)
{
    // The multiline option lets ^ match after each line feed, so a marker on a later line is
    // enough. The static keeps the pattern compiled between calls.
    static const QRegularExpression pattern(u"^(?:[•-]|[0-9]+\\.) +"_s, QRegularExpression::MultilineOption);
    return text.contains(pattern);
}

EditorVisualLine toVisualLine(const CellVisualLine &line)
{
    // A non-empty break range extends the line through its end, so the line feed belongs to the
    // line it closes. With text 0..5 and a break 5..6 the result is 0..6, which is what
    // endsWithFeed looks for.
    const int end = line.breakRange.start != line.breakRange.end ? line.breakRange.end : line.range.end;
    return {.range = {line.range.start, end},
            .top = line.top,
            .bottom = line.top + line.height,
            .baseline = line.baseline,
            .ascentTop = line.ascentTop,
            .descentBottom = line.descentBottom,
            .left = line.left,
            .width = line.width,
            .safeBreakAfter = line.safeBreakAfter};
}

// An empty range counts as having no feed; testing that first also keeps the index from becoming
// -1 for a range at offset 0.
bool endsWithFeed(const QString &text, EditorTextRange range)
{
    return range.end > range.start && text.at(range.end - 1) == u'\n';
}

} // namespace

EditorCellTextLayout::EditorCellTextLayout(const Arguments &arguments)
    : _text(arguments.text), _textSpan(arguments.textSpan), _width(arguments.width)
{
    // The finite test is needed beside the comparison, because NaN <= 0 is false and NaN would
    // otherwise pass.
    if (!std::isfinite(_width) || _width <= 0)
        throw ArgumentError(u"Finite positive width required."_s, u"width"_s, formatLayoutDouble(_width));
    // Offsets from the engines, which lay out the span, are used to index _text, so both must hold
    // the same characters.
    if (_textSpan.toPlainText() != _text)
        throw ArgumentError(u"Cell rich span must equal the original source String."_s);
    // start can be taken as left because the condition below also demands left-to-right text.
    const bool alignedLeft =
        arguments.textAlign == EditorTextAlign::left || arguments.textAlign == EditorTextAlign::start;
    if (arguments.hangingListPrefixes && hasLiteralPrefix(_text) && alignedLeft &&
        arguments.textDirection == Qt::LeftToRight) {
        // These four error types mean that the hanging layout cannot be used for this text, and
        // control falls through to the plain paragraph. Any other exception leaves the
        // constructor.
        try {
            _paragraph = std::make_unique<CellParagraphLayout>(_textSpan, arguments.style, _text,
                                                               arguments.textDirection, arguments.textScale, _width);
            for (const CellVisualLine &line : _paragraph->lines())
                _lines.append(toVisualLine(line));
            return;
        } catch (const CellLayoutTooNarrow &) {
        } catch (const UnsupportedError &) {
        } catch (const ArgumentError &) {
        } catch (const StateError &) {
        }
        // The other methods take a set _paragraph as the sign that it is in use, so it must be
        // empty before the fallback is built.
        _paragraph.reset();
    }
    _fallback = std::make_unique<EditorTextParagraph>(
        _textSpan, EditorParagraphOptions{.direction = arguments.textDirection,
                                          .align = arguments.textAlign,
                                          .textScale = arguments.textScale});
    _fallback->layout(_width);
    _lines = measureEditorVisualLines(*_fallback);
}

EditorCellTextLayout::~EditorCellTextLayout() = default;

double EditorCellTextLayout::height() const { return _paragraph ? _paragraph->height() : _fallback->height(); }

QRectF EditorCellTextLayout::_visibleCaret(QRectF caret) const
{
    // For a cell 100 wide, a caret 1.5 wide at x 100 moves to 98.5 and stays visible. The inner
    // max holds the upper bound at 0 when the cell is narrower than the caret, since std::clamp
    // needs its bounds in order.
    caret.moveLeft(std::clamp(caret.left(), 0.0, std::max(_width - caret.width(), 0.0)));
    return caret;
}

QRectF EditorCellTextLayout::caretRect(EditorTextPosition position) const
{
    if (_paragraph)
        return _visibleCaret(_paragraph->caretRect(position));
    return _visibleCaret(
        QRectF(_fallback->caretOffset(position), QSizeF(kEditorCaretWidth, _fallback->fullCaretHeight(position))));
}

QList<EditorTextBox> EditorCellTextLayout::getBoxesForSelection(int start, int end) const
{
    // The fallback is given an ordered range, so a backward selection from 7 to 3 is asked for as
    // 3..7.
    if (!_paragraph)
        return _fallback->boxesForRange(std::min(start, end), std::max(start, end));
    QList<EditorTextBox> boxes;
    for (const CellSelectionBox &box : _paragraph->selectionBoxes(start, end)) {
        QRectF rect = box.rect;
        if (box.isLineBreak && rect.width() == 0)
            rect.setWidth(kLineBreakBoxWidth);
        // The direction is fixed because the constructor chooses this engine for left-to-right
        // text only.
        boxes.append({rect, Qt::LeftToRight});
    }
    return boxes;
}

EditorTextPosition EditorCellTextLayout::getPositionForOffset(QPointF point) const
{
    if (_paragraph)
        return _paragraph->getPositionForOffset(point);
    const EditorTextPosition hit = _fallback->positionForOffset(point);
    // A hit inside a grapheme cluster goes to the nearer of its edges, the start on a tie.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, _text);
    finder.setPosition(hit.offset);
    // Offset 0, the text's end and cluster edges need no snapping. The min caps an offset beyond
    // the text at its length.
    if (hit.offset == 0 || hit.offset >= _text.size() || finder.isAtBoundary())
        return {static_cast<int>(std::min<qsizetype>(hit.offset, _text.size())), hit.affinity};
    const int start = static_cast<int>(finder.toPreviousBoundary());
    // toPreviousBoundary has moved the finder, so it is put back on the hit before searching
    // forward.
    finder.setPosition(hit.offset);
    const int end = static_cast<int>(finder.toNextBoundary());
    // Squared distances are enough for a comparison. For a cluster 4..6 with edges at x 40 and 48
    // on one line, a point at x 46 gives 36 against 4, so the result is offset 6.
    const auto distance = [&](int offset) {
        const QPointF corner = _fallback->caretOffset({offset, hit.affinity});
        return std::pow(corner.x() - point.x(), 2) + std::pow(corner.y() - point.y(), 2);
    };
    return {distance(end) < distance(start) ? end : start, hit.affinity};
}

// Unlike caretRect, this does not pull the caret inside the cell, so the two can differ in x at
// the right edge.
QPointF EditorCellTextLayout::getOffsetForCaret(EditorTextPosition position) const
{
    return _paragraph ? _paragraph->getOffsetForCaret(position) : _fallback->caretOffset(position);
}

int EditorCellTextLayout::lineIndexForPosition(EditorTextPosition position) const
{
    if (_paragraph)
        return _paragraph->lineForPosition(position).index;
    const int offset = std::clamp(position.offset, 0, static_cast<int>(_text.size()));
    for (qsizetype i = 0; i < _lines.size(); ++i) {
        const EditorVisualLine &line = _lines[i];
        if (line.range.end > offset)
            return static_cast<int>(i);
        if (line.range.end == offset && i + 1 < _lines.size() && position.affinity == EditorTextAffinity::upstream &&
            !endsWithFeed(_text, line.range))
            return static_cast<int>(i);
    }
    return static_cast<int>(_lines.size()) - 1;
}

EditorTextPosition EditorCellTextLayout::moveVertically(EditorTextPosition position, int lineDelta,
                                                        std::optional<double> preferredX) const
{
    // Needs at least one line. A move beyond the first or last line stays on that line instead of
    // failing.
    const int target = std::clamp(lineIndexForPosition(position) + lineDelta, 0, static_cast<int>(_lines.size()) - 1);
    // A caller that passes the same preferredX through repeated moves keeps its column even after
    // crossing a short line.
    const double x = preferredX.value_or(getOffsetForCaret(position).x());
    const EditorVisualLine &line = _lines[target];
    // Aiming at the middle of the line, y 30 for a line from 20 to 40, keeps the hit off the
    // border with its neighbours.
    return getPositionForOffset({x, (line.top + line.bottom) / 2});
}

EditorTextRange EditorCellTextLayout::getLineBoundary(EditorTextPosition position) const
{
    const EditorTextRange range = _lines[lineIndexForPosition(position)].range;
    return endsWithFeed(_text, range) ? EditorTextRange{range.start, range.end - 1} : range;
}

EditorTextRange EditorCellTextLayout::getWordBoundary(EditorTextPosition position) const
{
    return _paragraph ? _paragraph->getWordBoundary(position) : _fallback->wordBoundary(position);
}

QList<EditorTextRange> EditorCellTextLayout::sourceSegmentsForLine(int lineIndex) const
{
    // Downstream affinity makes the line's start resolve to this line and not to the end of the
    // one before.
    if (!_paragraph)
        return {getLineBoundary({_lines.at(lineIndex).range.start, EditorTextAffinity::downstream})};
    const CellVisualLine &line = _paragraph->lines().at(lineIndex);
    QList<EditorTextRange> segments;
    if (line.prefixRange.start != line.prefixRange.end)
        segments.append(line.prefixRange);
    // The content is added even when empty, so a line yields at least one segment, while an empty
    // prefix yields none.
    segments.append(line.contentRange);
    return segments;
}

bool EditorCellTextLayout::matchesLines(const QList<EditorVisualLine> &other) const
{
    if (other.size() != _lines.size())
        return false;
    const auto near = [](double a, double b) { return std::abs(a - b) <= 0.02; };
    for (qsizetype i = 0; i < other.size(); ++i) {
        const EditorVisualLine &a = _lines[i];
        const EditorVisualLine &b = other[i];
        // ascentTop and descentBottom take no part in the comparison.
        if (a.range != b.range || a.safeBreakAfter != b.safeBreakAfter || !near(a.top, b.top) ||
            !near(a.bottom, b.bottom) || !near(a.baseline, b.baseline) || !near(a.left, b.left) ||
            !near(a.width, b.width))
            return false;
    }
    return true;
}

void EditorCellTextLayout::paint(QPainter &painter, QPointF offset) const
{
    if (_paragraph)
        _paragraph->paint(painter, offset);
    else
        _fallback->paint(painter, offset);
}

void EditorCellTextLayout::dispose()
{
    if (_disposed)
        return;
    // Set before the engine is released, so a repeated call returns at once.
    _disposed = true;
    if (_paragraph)
        _paragraph->dispose();
    else
        _fallback->dispose();
}

} // namespace orvel
