/*
 * Maps a measured table onto the pages of a plan. The constructor flattens the sections' rows into
 * one band list, and pageBandFragments first proves that the plan fits this table, then cuts each
 * page fragment's vertical range out of that list.
 */
#include "editor/tables/editor_measured_table_layout.h"

#include "core/errors/errors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

// How far the plan's body width may differ from the table's and still match.
constexpr double kBodyWidthTolerance = 1e-7;

} // namespace

EditorMeasuredTableLayout::EditorMeasuredTableLayout(EditorFlowBlock flowBlock, int blockKey,
                                                     QList<EditorMeasuredTableSection> sections, DocumentTable table,
                                                     double bodyWidth)
    : _flowBlock(std::move(flowBlock)), _blockKey(blockKey), _sections(std::move(sections)), _table(std::move(table)),
      _bodyWidth(bodyWidth)
{
    for (const EditorMeasuredTableSection &section : std::as_const(_sections)) {
        for (const EditorTableRowLayout &row : section.rows)
            _bands.append(row.bands);
    }
}

QList<EditorTablePageBandFragment> EditorMeasuredTableLayout::pageBandFragments(const EditorPagePlan &plan) const
{
    const EditorPageGeometry &geometry = plan.geometry();
    const double planBodyWidth = geometry.pageWidth() - geometry.marginLeft() - geometry.marginRight();
    // Written as a negated comparison so that a NaN width throws as well.
    if (!(std::abs(planBodyWidth - _bodyWidth) <= kBodyWidthTolerance))
        throw ArgumentError(QStringLiteral("The table and page plan must use the same printable body width."));

    const std::span<const EditorPageFragment> fragments = plan.fragmentsForBlock(_blockKey);
    double expectedStart = 0;
    for (const EditorPageFragment &fragment : fragments) {
        // Compared exactly: each fragment must start where the previous one ended. For a height of
        // 300, 0–120 then 120–300 passes, while 0–120 then 130–300 throws.
        if (fragment.sourceTop != expectedStart || fragment.sourceBottom > height())
            throw ArgumentError(QStringLiteral("The page plan fragment ranges do not match this measured table."));
        expectedStart = fragment.sourceBottom;
    }
    // Also catches a plan with no fragments for this block, unless the height is 0.
    if (expectedStart != height())
        throw ArgumentError(QStringLiteral("The page plan does not cover this measured table completely."));

    QList<EditorTablePageBandFragment> pieces;
    for (const EditorPageFragment &fragment : fragments) {
        const double start = fragment.sourceTop;
        const double end = fragment.sourceBottom;
        const QRectF &canvas = fragment.canvasRect;
        // The binary search needs band bottoms in increasing order. A band that ends exactly at
        // start belongs to the previous fragment and is skipped.
        auto band = std::partition_point(_bands.begin(), _bands.end(),
                                         [start](const EditorTableBandLayout &b) { return !(b.bottom > start); });
        for (; band != _bands.end() && band->top < end; ++band) {
            const double top = std::max(band->top, start);
            const double bottom = std::min(band->bottom, end);
            if (!(bottom > top))
                continue;
            // A band at 100–140 in a fragment covering 120–300 with canvas top 50 gives the piece
            // 120–140, painted at y 50 with height 20. The origin's y is 50 - 120 = -70, which
            // puts table y 120 at canvas y 50.
            pieces.append(EditorTablePageBandFragment{
                fragment, _sections[band->section].rows[band->row], *band, top, bottom,
                QRectF(canvas.left(), canvas.top() + top - start, _bodyWidth, bottom - top),
                QPointF(canvas.left(), canvas.top() - start)});
        }
    }
    return pieces;
}

} // namespace orvel
