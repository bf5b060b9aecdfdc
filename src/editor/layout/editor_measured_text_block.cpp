/*
 * Turns a row's measured lines into a breakable flow block, then maps between canvas points and
 * text positions once a page plan has placed that block. Two vertical scales meet here: the lines
 * count from the text's top and the plan's source offsets from the row's top, so the top inset is
 * added or taken off at each crossing. The plan given to the later calls must hold this block
 * under the same key, or they throw.
 */
#include "editor/layout/editor_measured_text_block.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_caret_width.h"
#include "editor/layout/editor_text_paragraph.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

// How far a page edge may miss a line's bottom and still count as on it.
constexpr double kLineEdgeTolerance = 1e-7;
// How far inside its shown lines a hit is kept, so it never lands on a neighbour's edge.
constexpr double kShownLineInset = 0.001;

} // namespace

EditorMeasuredTextBlock::EditorMeasuredTextBlock(EditorFlowBlock flowBlock, QList<EditorVisualLine> lines,
                                                 double topInset, double leftInset)
    : _flowBlock(std::move(flowBlock)), _lines(std::move(lines)), _topInset(topInset), _leftInset(leftInset)
{
}

EditorMeasuredTextBlock EditorMeasuredTextBlock::fromVisualLines(int key, const QList<EditorVisualLine> &visualLines,
                                                                 double topInset, double leftInset,
                                                                 double bottomInset)
{
    for (const double inset : {topInset, bottomInset, leftInset}) {
        // The sign test alone would let NaN through, since NaN < 0 is false.
        if (!std::isfinite(inset) || inset < 0)
            throw ArgumentError(QStringLiteral("Text flow insets must be finite and nonnegative."));
    }
    // The line searches and textLength() rely on there being a last line.
    if (visualLines.isEmpty())
        throw ArgumentError(QStringLiteral("Must not be empty."), QStringLiteral("visualLines"), QStringLiteral("[]"));

    // The last line adds no break of its own, because the block's end is one and takes in the
    // bottom inset. With insets 4 and 6 and breakable lines ending at 20, 40 and 60, the offsets
    // are 24, 44 and 70.
    QList<double> breakOffsets;
    for (qsizetype i = 0; i + 1 < visualLines.size(); ++i) {
        if (visualLines[i].safeBreakAfter)
            breakOffsets.append(visualLines[i].bottom + topInset);
    }
    const double height = visualLines.last().bottom + topInset + bottomInset;
    breakOffsets.append(height);
    return EditorMeasuredTextBlock(EditorFlowBlock(key, height, std::move(breakOffsets)), visualLines, topInset,
                                   leftInset);
}

qsizetype EditorMeasuredTextBlock::firstLineEndingAfter(double y) const
{
    // The search is binary, so line bottoms must not decrease down the list. At y = 40 a line
    // ending at 40.00000001 is still passed over as ending there.
    const auto line = std::partition_point(_lines.begin(), _lines.end(), [y](const EditorVisualLine &l) {
        return !(l.bottom > y + kLineEdgeTolerance);
    });
    return std::min(line - _lines.begin(), _lines.size() - 1);
}

qsizetype EditorMeasuredTextBlock::firstLineEndingAtLeast(double y) const
{
    // Here the tolerance works the other way: at y = 40 a line ending at 39.99999999 counts as
    // reaching it, so rounding does not pull in the line below a break.
    const auto line = std::partition_point(_lines.begin(), _lines.end(), [y](const EditorVisualLine &l) {
        return !(l.bottom >= y - kLineEdgeTolerance);
    });
    return std::min(line - _lines.begin(), _lines.size() - 1);
}

QList<EditorTextPageFragment> EditorMeasuredTextBlock::fragments(const EditorPagePlan &plan) const
{
    QList<EditorTextPageFragment> result;
    for (const EditorPageFragment &fragment : plan.fragmentsForBlock(_flowBlock.key())) {
        // For a fragment from 44 to 70 with a top inset of 4, the searches run at 40 and 66. The
        // first finds the line after the one ending at 40; the second may run past all lines into
        // the bottom inset and settles on the last.
        const EditorVisualLine &first = _lines[firstLineEndingAfter(fragment.sourceTop - _topInset)];
        const EditorVisualLine &last = _lines[firstLineEndingAtLeast(fragment.sourceBottom - _topInset)];
        // The origin backs up over the source shown on earlier pages: a fragment starting at 44
        // with inset 4 paints the text from 40 above its own top.
        result.append(EditorTextPageFragment{fragment,
                       EditorTextRange{first.range.start, last.range.end},
                       QPointF(fragment.canvasRect.left() + _leftInset,
                               fragment.canvasRect.top() - fragment.sourceTop + _topInset)});
    }
    return result;
}

int EditorMeasuredTextBlock::textLength() const
{
    return _lines.last().range.end;
}

EditorTextPosition EditorMeasuredTextBlock::hitTest(QPointF point, const EditorTextParagraph &paragraph,
                                                    const EditorPagePlan &plan) const
{
    const std::optional<EditorSourceHit> hit = plan.canvasYToSource(point.y());
    if (!hit || hit->blockKey != _flowBlock.key())
        throw ArgumentError(QStringLiteral("Canvas point belongs to another text flow block."));
    const std::span<const EditorPageFragment> fragments = plan.fragmentsForBlock(_flowBlock.key());
    const auto onPage = std::find_if(fragments.begin(), fragments.end(), [&hit](const EditorPageFragment &f) {
        return f.pageIndex >= hit->pageIndex;
    });
    const EditorPageFragment &fragment = onPage == fragments.end() ? fragments.back() : *onPage;
    const EditorVisualLine &first = _lines[firstLineEndingAfter(fragment.sourceTop - _topInset)];
    const EditorVisualLine &last = _lines[firstLineEndingAtLeast(fragment.sourceBottom - _topInset)];
    const double lowest = first.top + kShownLineInset;
    // The hit may lie in an inset, outside all lines. The inner max keeps the clamp's bounds in
    // order when the shown lines are thinner than the two insets together.
    const double y = std::clamp(hit->sourceY - _topInset, lowest, std::max(lowest, last.bottom - kShownLineInset));
    const double x = point.x() - plan.geometry().marginLeft() - _leftInset;
    return paragraph.positionForOffset(QPointF(x, y));
}

QRectF EditorMeasuredTextBlock::caretRect(const EditorTextParagraph &paragraph, const EditorPagePlan &plan,
                                          EditorTextPosition position) const
{
    if (position.offset < 0 || position.offset > textLength())
        throw ArgumentError(QStringLiteral("Invalid text position or caret width."));
    const QPointF origin = paragraph.caretOffset(position);
    const double height = paragraph.fullCaretHeight(position);
    // A caret taller than its line can have its centre outside the block, where sourceToCanvasY
    // would throw; only the centre is clamped, not the caret's height.
    const double centre = std::clamp(_topInset + origin.y() + height / 2, 0.0, _flowBlock.height());
    const double canvasCentre = plan.sourceToCanvasY(_flowBlock.key(), centre);
    return QRectF(plan.geometry().marginLeft() + _leftInset + origin.x(), canvasCentre - height / 2, kEditorCaretWidth,
                  height);
}

} // namespace orvel
