#include "editor/layout/editor_measured_text_block.h"

#include "core/errors/errors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

// How far a page edge may miss a line's bottom and still count as on it.
constexpr double kLineEdgeTolerance = 1e-7;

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
        if (!std::isfinite(inset) || inset < 0)
            throw ArgumentError(QStringLiteral("Text flow insets must be finite and nonnegative."));
    }
    if (visualLines.isEmpty())
        throw ArgumentError(QStringLiteral("Must not be empty."), QStringLiteral("visualLines"), QStringLiteral("[]"));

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
    const auto line = std::partition_point(_lines.begin(), _lines.end(), [y](const EditorVisualLine &l) {
        return !(l.bottom > y + kLineEdgeTolerance);
    });
    return std::min(line - _lines.begin(), _lines.size() - 1);
}

qsizetype EditorMeasuredTextBlock::firstLineEndingAtLeast(double y) const
{
    const auto line = std::partition_point(_lines.begin(), _lines.end(), [y](const EditorVisualLine &l) {
        return !(l.bottom >= y - kLineEdgeTolerance);
    });
    return std::min(line - _lines.begin(), _lines.size() - 1);
}

QList<EditorTextPageFragment> EditorMeasuredTextBlock::fragments(const EditorPagePlan &plan) const
{
    QList<EditorTextPageFragment> result;
    for (const EditorPageFragment &fragment : plan.fragmentsForBlock(_flowBlock.key())) {
        const EditorVisualLine &first = _lines[firstLineEndingAfter(fragment.sourceTop - _topInset)];
        const EditorVisualLine &last = _lines[firstLineEndingAtLeast(fragment.sourceBottom - _topInset)];
        result.append(EditorTextPageFragment{fragment,
                       EditorTextRange{first.range.start, last.range.end},
                       QPointF(fragment.canvasRect.left() + _leftInset,
                               fragment.canvasRect.top() - fragment.sourceTop + _topInset)});
    }
    return result;
}

} // namespace orvel
