/*
 * Turns a laid-out paragraph into a list of visual lines through a state machine that does one
 * small piece of work per step() call. The phases run in a fixed order: find where each line
 * starts in the text, check those starts, then measure each line's band, since a line's end is the
 * next line's start. One index is shared by the three per-line phases, and the bottom of the last
 * measured line carries over as the top of the next. The finished list becomes readable only in
 * the final phase.
 */
#include "editor/layout/editor_visual_line_preparation.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_text_paragraph.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool endsWithHardBreak(const QString &text)
{
    if (text.isEmpty())
        return false;
    const char16_t last = text.back().unicode();
    return last == u'\n' || last == u'\r' || last == 0x2028 || last == 0x2029;
}

// How far the glyph box and the line height differ, in either direction: ascent 12, descent 4 and
// height 14 give 2.
double leadingSlack(const EditorLineMetrics &line) { return std::abs(line.ascent + line.descent - line.height); }

} // namespace

bool splitsSurrogatePair(const QString &text, int offset)
{
    // The bounds are tested before either at() call, so offset 0 and the end of the text answer
    // false without a read. In a letter followed by an emoji (three code units), only offset 2
    // answers true.
    return offset > 0 && offset < text.size() && text.at(offset - 1).isHighSurrogate() &&
           text.at(offset).isLowSurrogate();
}

EditorVisualLinePreparation::EditorVisualLinePreparation(const EditorTextParagraph &paragraph)
    : _paragraph(paragraph)
{
}

bool EditorVisualLinePreparation::step()
{
    const int lineCount = static_cast<int>(_paragraph.lineMetrics().size());
    switch (_phase) {
    case Phase::begin:
        _begin();
        break;
    case Phase::starts:
        _collectStart();
        // This phase is entered only when there is at least one line, so the incremented index is
        // sure to meet the count. It goes back to 0 because the next phase walks the same lines
        // again.
        if (++_index == lineCount) {
            _phase = Phase::checks;
            _index = 0;
        }
        break;
    case Phase::checks:
        _checkStart();
        if (++_index == lineCount) {
            _phase = Phase::lines;
            _index = 0;
        }
        break;
    case Phase::lines:
        _measureLine();
        if (++_index == lineCount)
            _phase = Phase::finish;
        break;
    case Phase::finish:
        // Until this assignment result() refuses, so a caller never sees lines from a run that
        // threw or is still under way.
        _result = _lines;
        _phase = Phase::done;
        break;
    case Phase::done:
        break;
    }
    return _phase == Phase::done;
}

void EditorVisualLinePreparation::_begin()
{
    if (_paragraph.didExceedMaxLines())
        throw StateError(u"Page flow requires the complete, untruncated paragraph."_s);
    if (!_paragraph.lineMetrics().isEmpty()) {
        _phase = Phase::starts;
        return;
    }
    // No measured lines is acceptable only for empty text, which gets one made-up line below, so
    // the caret still has a band to stand in.
    if (!_paragraph.plainText().isEmpty())
        throw StateError(u"A nonempty paragraph has no measured visual lines."_s);
    const double h = _paragraph.preferredLineHeight();
    if (!std::isfinite(h) || h <= 0)
        throw StateError(u"An empty paragraph has invalid caret geometry."_s);
    _result = QList<EditorVisualLine>{{.range = {0, 0},
                                       .top = 0,
                                       .bottom = h,
                                       .baseline = h,
                                       .ascentTop = 0,
                                       .descentBottom = h,
                                       .left = 0,
                                       .width = 0,
                                       .safeBreakAfter = true}};
    _phase = Phase::done;
}

void EditorVisualLinePreparation::_collectStart()
{
    const QList<EditorLineMetrics> &metrics = _paragraph.lineMetrics();
    const EditorLineMetrics &line = metrics[_index];
    const QString &text = _paragraph.plainText();
    // The middle of the line's glyph box at its left edge lies inside the line whatever its
    // alignment.
    const QPointF probe(line.left, line.baseline + (line.descent - line.ascent) / 2);
    const EditorTextPosition position = _paragraph.positionForOffset(probe);
    // For "ab" and a final line feed the starts become 0 and 3, which gives the ranges 0 to 3 and
    // 3 to 3.
    int start = _paragraph.lineBoundary(position).start;
    // The empty line after a final break has no text of its own to find its start by.
    if (_index + 1 == metrics.size() && line.width == 0 && position.offset == text.size() && endsWithHardBreak(text))
        start = static_cast<int>(text.size());
    _starts.append(start);
}

void EditorVisualLinePreparation::_checkStart()
{
    const QString &text = _paragraph.plainText();
    // Looked at once, on the first line, because by then every start has been collected and the
    // last one can be tested too.
    if (_index == 0 && (_starts.first() != 0 || _starts.last() > text.size()))
        throw StateError(u"Visual-line boundaries do not cover the source."_s);
    const int start = _starts[_index];
    // Starts must strictly increase, so 0, 5, 5 is refused at the third line. A start equal to the
    // text size passes, as the empty line after a final break needs it.
    if (start < 0 || start > text.size() || (_index > 0 && start <= _starts[_index - 1]) ||
        splitsSurrogatePair(text, start))
        throw StateError(u"Invalid visual-line source boundary."_s);
}

void EditorVisualLinePreparation::_measureLine()
{
    const QList<EditorLineMetrics> &metrics = _paragraph.lineMetrics();
    const EditorLineMetrics &line = metrics[_index];
    const bool last = _index + 1 == metrics.size();
    const double descentBottom = line.baseline + line.descent;
    double bottom = 0;
    double slack = leadingSlack(line);
    if (last) {
        bottom = std::max(descentBottom, _paragraph.height());
    } else {
        const EditorLineMetrics &next = metrics[_index + 1];
        bottom = next.baseline - next.ascent;
        // The gap between two lines depends on both of their heights, so the larger slack of the
        // pair decides.
        slack = std::max(slack, leadingSlack(next));
    }
    // Each band needs a positive height. As the first top is 0, the first bottom must lie above 0.
    if (!std::isfinite(_previousBottom) || !std::isfinite(bottom) || !(_previousBottom < bottom))
        throw StateError(u"Visual lines overlap or have invalid page geometry."_s);
    const int end = last ? static_cast<int>(_paragraph.plainText().size()) : _starts[_index + 1];
    // With ascent 12, descent 4, height 14 and baselines at 12 and 26, the descent ends at 16 and
    // the band at 14. The overlap of 2 equals the slack, so a page may still end here; a deeper
    // overlap would forbid it beyond the 0.01 rounding margin.
    _lines.append({.range = {_starts[_index], end},
                   .top = _previousBottom,
                   .bottom = bottom,
                   .baseline = line.baseline,
                   .ascentTop = line.baseline - line.ascent,
                   .descentBottom = descentBottom,
                   .left = line.left,
                   .width = line.width,
                   .safeBreakAfter = last || descentBottom <= bottom + slack + 0.01});
    // Must follow the append, which still reads the old value as this line's top.
    _previousBottom = bottom;
}

const QList<EditorVisualLine> &EditorVisualLinePreparation::result() const
{
    if (!_result)
        throw StateError(u"Visual-line preparation is incomplete."_s);
    return *_result;
}

QList<EditorVisualLine> measureEditorVisualLines(const EditorTextParagraph &paragraph)
{
    EditorVisualLinePreparation preparation(paragraph);
    while (!preparation.step()) {
    }
    return preparation.result();
}

} // namespace orvel
