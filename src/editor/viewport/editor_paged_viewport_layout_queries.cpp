// The canvas questions of the paged layout. Three spaces meet here: the source layout's
// (x from the page body's left edge, y from the first row's top), a flow block's own y
// (0 at the block's top), and the canvas (pages stacked, their left edge at pageOriginX).
#include "editor/viewport/editor_paged_viewport_layout.h"

#include "core/errors/errors.h"
#include "editor/viewport/editor_layout_index.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// How far beyond the asked range the rows are measured, so a scroll of a few pixels
// finds its rows laid out already.
constexpr double kRangeSlack = 60;

} // namespace

// Answers position queries on the paged canvas from two sources: the page plan, which knows where
// the fragments of a block lie, and a source layout, which holds the paragraphs. A canvas y goes
// through the plan to a block key and from there to a row; a row gets its paragraph from the
// source layout and is then shifted onto its page fragment. Caret offsets count through the whole
// text, and the line starts turn them into row-local ones. A query that needs the plan throws
// StateError until there is one. measureRange also leaves behind the set of visible keys that
// later row layouts protect.
const EditorPagePlan &EditorPagedViewportLayout::_plan() const
{
    if (!_pagePlan)
        throw StateError(u"EditorPagedViewportLayout has no page plan."_s);
    return *_pagePlan;
}

// The reference points into the entry of _textBlocks, so use it at once and don't keep it across a
// change of that hash.
const EditorMeasuredTextBlock &EditorPagedViewportLayout::_textBlockFor(int rowKey) const
{
    const auto measured = _textBlocks.constFind(rowKey);
    if (measured == _textBlocks.cend())
        throw StateError(u"EditorPagedViewportLayout has no measured text for row %1."_s.arg(rowKey));
    return measured->block;
}

double EditorPagedViewportLayout::totalHeight() const
{
    return _plan().canvasHeight();
}

// A row split over pages reports the top of its first fragment. A hidden row has no place on the
// canvas and reports 0, which also keeps front() away from a row without fragments.
double EditorPagedViewportLayout::rowTop(int index) const
{
    checkEditorLayoutIndex(index, rows().size(), u"index"_s);
    if (!isRowVisible(index))
        return 0;
    return _plan().fragmentsForBlock(rows()[index].key()).front().canvasRect.top();
}

// A y that isn't finite is asked as 0. Where the plan finds no block, or a block that belongs to
// no known row, the answer falls back to the first visible row, or to 0 when no row is visible.
int EditorPagedViewportLayout::indexAtY(double y) const
{
    const EditorPagePlan &plan = _plan();
    const std::optional<EditorSourceHit> hit = plan.canvasYToSource(std::isfinite(y) ? y : 0);
    if (hit) {
        const auto row = _rowIndexByBlockKey.constFind(hit->blockKey);
        if (row != _rowIndexByBlockKey.cend())
            return *row;
    }
    return visibleIndices().isEmpty() ? 0 : visibleIndices().first();
}

EditorRowLayout EditorPagedViewportLayout::_sourceRow(int index)
{
    // The source layout's protected set is replaced, not extended, so the keys of the last
    // measured range go in again together with this row. This must come before layoutRow, whose
    // cache may evict the paragraphs of unprotected rows while it builds this one.
    QSet<int> protectedKeys = _visibleRowKeys;
    protectedKeys.insert(rows()[index].key());
    _sourceLayout->protectVisibleRowKeys(protectedKeys);
    return _sourceLayout->layoutRow(index);
}

EditorRowLayout EditorPagedViewportLayout::_fragment(int index, const EditorPageFragment &fragment,
                                                     std::optional<double> completeHeight)
{
    return _fragmentOf(_sourceRow(index), fragment, completeHeight);
}

// Moves a source layout onto one page fragment without touching the layout's state, which lets
// both the cached and the detached path share it.
EditorRowLayout EditorPagedViewportLayout::_fragmentOf(const EditorRowLayout &s, const EditorPageFragment &fragment,
                                                       std::optional<double> completeHeight) const
{
    const double dx = fragment.canvasRect.left() + _pageOriginX;
    // Takes a source y to the canvas: with s.top 500, sourceTop 120 and a canvas top of 1100, dy
    // is 480, so the block's y 120, at 620 in the source, lands on 1100. The textTop of a
    // continued fragment therefore lies above its page part, and clipRect cuts off the lines that
    // earlier pages show.
    const double dy = fragment.canvasRect.top() - fragment.sourceTop - s.top;
    const QRectF clip = fragment.canvasRect.translated(_pageOriginX, 0);
    const bool first = fragment.sourceTop == 0;

    EditorRowLayout layout = s;
    layout.top = fragment.canvasRect.top();
    // Without a complete height the layout is as tall as this one fragment; the callers that
    // describe a whole row pass its full extent.
    layout.height = completeHeight.value_or(fragment.canvasRect.height());
    layout.textLeft = s.textLeft + dx;
    layout.textTop = s.textTop + dy;
    for (double &guide : layout.guides)
        guide += dx;
    // The bar runs beside the whole paragraph, so unlike the other decorations it is drawn on each
    // fragment, cut to the part that belongs there.
    layout.quoteBarRect = s.quoteBarRect ? std::optional(s.quoteBarRect->translated(dx, dy).intersected(clip))
                                         : std::nullopt;
    // The decorations stand before the row's first line only.
    layout.checkboxRect = first && s.checkboxRect ? std::optional(s.checkboxRect->translated(dx, dy)) : std::nullopt;
    layout.foldButtonRect =
        first && s.foldButtonRect ? std::optional(s.foldButtonRect->translated(dx, dy)) : std::nullopt;
    layout.markerPainter = first ? s.markerPainter : nullptr;
    layout.markerOffset =
        first && s.markerOffset ? std::optional(*s.markerOffset + QPointF(dx, dy)) : std::nullopt;
    layout.tableRect = std::nullopt;
    layout.clipRect = clip;
    return layout;
}

// Describes the whole row from its first fragment. The height runs from the top of the first
// fragment to the bottom of the last, so it includes whatever space lies between the pages. A
// hidden row has no fragments and is returned in source coordinates.
EditorRowLayout EditorPagedViewportLayout::layoutRow(int index)
{
    checkEditorLayoutIndex(index, rows().size(), u"index"_s);
    if (!isRowVisible(index))
        return _sourceRow(index);
    const std::span<const EditorPageFragment> fragments = _plan().fragmentsForBlock(rows()[index].key());
    return _fragment(index, fragments.front(), fragments.back().canvasRect.bottom() - fragments.front().canvasRect.top());
}

// The const twin of layoutRow: the source layout builds paragraphs outside its cache, so neither
// the protected keys nor the cached rows change.
EditorRowLayout EditorPagedViewportLayout::detachedRowLayout(int index) const
{
    checkEditorLayoutIndex(index, rows().size(), u"index"_s);
    if (!isRowVisible(index))
        return _sourceLayout->detachedRowLayout(index);
    const std::span<const EditorPageFragment> fragments = _plan().fragmentsForBlock(rows()[index].key());
    return _fragmentOf(_sourceLayout->detachedRowLayout(index), fragments.front(),
                       fragments.back().canvasRect.bottom() - fragments.front().canvasRect.top());
}

EditorPageRange EditorPagedViewportLayout::_pagesAround(double top, double height) const
{
    // std::max with the floor first turns a NaN into the floor.
    const double windowTop = std::max(0.0, top - kRangeSlack);
    // The slack counts on both sides: top 500 and height 800 ask for 440 to 1360. Near the start
    // the top stops at 0 but the height stays, so top 30 and height 800 ask for 0 to 920. A height
    // below 1 or NaN counts as 1.
    const double windowHeight = std::max(1.0, height) + 2 * kRangeSlack;
    return _plan().visiblePageRangeFor(QRectF(0, windowTop, _geometry.pageWidth(), windowHeight));
}

// Returns one layout per row fragment on the pages touched, in page order, so a row split over two
// of these pages appears twice with different clips. Whole pages are taken, even where the range
// covers only part of one.
QList<EditorRowLayout> EditorPagedViewportLayout::measureRange(double top, double height)
{
    const EditorPagePlan &plan = _plan();
    struct Caption {
        int rowIndex;
        const EditorPageFragment *fragment;
    };
    // Each caption points at a fragment inside the plan, so the plan must not be replaced before
    // the last loop is done.
    QList<Caption> captions;
    QSet<int> keys;
    for (const int page : _pagesAround(top, height).indices()) {
        for (const EditorPageFragment &fragment : plan.pages()[page].fragments) {
            const auto row = _rowIndexByBlockKey.constFind(fragment.blockKey);
            // A block key may lead to a row whose own key is another one; such a block gives no
            // row layout here.
            if (row != _rowIndexByBlockKey.cend() && rows()[*row].key() == fragment.blockKey) {
                captions.append({*row, &fragment});
                keys.insert(fragment.blockKey);
            }
        }
    }
    // The full set has to stand before the first _fragment call, because _sourceRow protects
    // exactly these keys; otherwise laying out a later row could evict the paragraph of an earlier
    // one in the same result.
    _visibleRowKeys = keys;
    QList<EditorRowLayout> result;
    result.reserve(captions.size());
    for (const Caption &caption : std::as_const(captions))
        result.append(_fragment(caption.rowIndex, *caption.fragment, std::nullopt));
    return result;
}

// The row is the last one whose start is not past the offset: with starts 0, 5 and 12, offset 5
// gives row 1 and offset 4 gives row 0. An offset before the first start gives row 0.
int EditorPagedViewportLayout::_rowAtOffset(int offset) const
{
    const QList<int> &starts = lineStarts();
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

// Brings a point that missed the row's text onto its closest fragment, measured by y alone; on a
// tie the earlier fragment wins. With fragments at 100 to 300 and 900 to 1000, y 700 is 400 and
// 200 away and becomes 900.001. The row must have at least one fragment.
QPointF EditorPagedViewportLayout::_nearestCaptionPoint(int rowKey, QPointF point) const
{
    const EditorPageFragment *nearest = nullptr;
    double nearestDistance = 0;
    for (const EditorPageFragment &fragment : _plan().fragmentsForBlock(rowKey)) {
        const QRectF &rect = fragment.canvasRect;
        const double distance = point.y() < rect.top()      ? rect.top() - point.y()
                                : point.y() > rect.bottom() ? point.y() - rect.bottom()
                                                            : 0;
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &fragment;
            nearestDistance = distance;
        }
    }
    const QRectF &rect = nearest->canvasRect;
    // Keeps the point just inside the edges, where it belongs to this fragment. Half the height is
    // the limit so that the lower clamp bound can't pass the upper one in a very thin fragment.
    const double margin = std::min(0.001, rect.height() / 2);
    return {point.x(), std::clamp(point.y(), rect.top() + margin, rect.bottom() - margin)};
}

EditorTextPosition EditorPagedViewportLayout::getPositionForOffset(QPointF point)
{
    const EditorPagePlan &plan = _plan();
    if (visibleIndices().isEmpty())
        return {};
    const int index = indexAtY(point.y());
    const EditorRow &row = rows()[index];
    QPointF onPages(point.x() - _pageOriginX, point.y());
    const std::optional<EditorSourceHit> hit = plan.canvasYToSource(point.y());
    // The y may fall between pages or on another block, while indexAtY still chose a row; the
    // point is then moved onto that row's own text before the hit test. onPages has no
    // _pageOriginX in it, as the plan's coordinates don't either.
    if (!hit || hit->blockKey != row.key())
        onPages = _nearestCaptionPoint(row.key(), onPages);
    const EditorRowLayout source = _sourceRow(index);
    const EditorTextPosition local = _textBlockFor(row.key()).hitTest(onPages, *source.painter, plan);
    const int offset = std::clamp(local.offset, 0, static_cast<int>(row.title().size()));
    return {lineStarts()[index] + offset, local.affinity};
}

QRectF EditorPagedViewportLayout::getCaretRect(EditorTextPosition position)
{
    const EditorPagePlan &plan = _plan();
    if (visibleIndices().isEmpty())
        return {};
    const int index = _rowAtOffset(position.offset);
    if (!isRowVisible(index))
        return {};
    const EditorRow &row = rows()[index];
    const int local = std::clamp(position.offset - lineStarts()[index], 0, static_cast<int>(row.title().size()));
    const EditorRowLayout source = _sourceRow(index);
    return _textBlockFor(row.key())
        .caretRect(*source.painter, plan, {local, position.affinity})
        .translated(_pageOriginX, 0);
}

// Steps one visual line up or down, working in the paragraph's own coordinates, so a page break
// between two lines makes no difference. At the first or last visible line the position comes back
// unchanged.
EditorTextPosition EditorPagedViewportLayout::moveVertical(EditorTextPosition position, bool down, double goalX)
{
    _plan();
    if (rows().isEmpty())
        return position;
    int index = _rowAtOffset(position.offset);
    const EditorRow &row = rows()[index];
    const EditorTextPosition local{
        std::clamp(position.offset - lineStarts()[index], 0, static_cast<int>(row.title().size())),
        position.affinity};
    const EditorRowLayout source = _sourceRow(index);
    const QPointF origin = source.painter->caretOffset(local);
    const double caretMiddle = origin.y() + source.painter->fullCaretHeight(local) / 2;

    QList<EditorVisualLine> lines = _sourceLayout->visualLinesForRow(index);
    const auto current = std::find_if(lines.begin(), lines.end(), [caretMiddle](const EditorVisualLine &line) {
        // Finds the first line whose bottom lies below the middle of the caret; the middle is used
        // because a caret's edges can touch a neighbouring line. If none matches, the last line
        // counts as current.
        return line.bottom + 0.01 > caretMiddle;
    });
    qsizetype target = (current == lines.end() ? lines.size() - 1 : current - lines.begin()) + (down ? 1 : -1);
    if (target < 0 || target >= lines.size()) {
        const QList<int> &visible = visibleIndices();
        // The bounds search works even if the caret's row is itself hidden: with visible rows 1
        // and 4 and the caret in 2, down gives 4 and up gives 1.
        const auto next = down ? std::upper_bound(visible.begin(), visible.end(), index)
                               : std::lower_bound(visible.begin(), visible.end(), index);
        if (down ? next == visible.end() : next == visible.begin())
            return position;
        index = down ? *next : *(next - 1);
        lines = _sourceLayout->visualLinesForRow(index);
        target = down ? 0 : lines.size() - 1;
    }
    const EditorRowLayout targetRow = _sourceRow(index);
    const EditorVisualLine &line = lines[target];
    // The goal x is a canvas x, so the page origin, the left margin and the target row's own text
    // indent come off it. The y is the middle of the line's text, clear of the lines around it.
    const QPointF point(goalX - _pageOriginX - _geometry.marginLeft() - targetRow.textLeft,
                        (line.ascentTop + line.descentBottom) / 2);
    const EditorTextPosition found = targetRow.painter->positionForOffset(point);
    return {lineStarts()[index] + found.offset, found.affinity};
}

double EditorPagedViewportLayout::tableOriginX() const
{
    return _pageOriginX + EditorViewportLayout::kMinimumTextIndent;
}

// Gives one entry per table band on the pages around the range, table by table in order of first
// appearance. A table with several bands there repeats its row index.
QList<EditorPagedTableBandProjection> EditorPagedViewportLayout::tableBandsForRange(double top, double height)
{
    const EditorPagePlan &plan = _plan();
    const EditorPageRange pages = _pagesAround(top, height);
    QList<int> tableKeys;
    for (const int page : pages.indices()) {
        for (const EditorPageFragment &fragment : plan.pages()[page].fragments) {
            if (_rowIndexByTableKey.contains(fragment.blockKey) && !tableKeys.contains(fragment.blockKey))
                tableKeys.append(fragment.blockKey);
        }
    }
    QList<EditorPagedTableBandProjection> projections;
    for (const int tableKey : std::as_const(tableKeys)) {
        const int rowIndex = _rowIndexByTableKey.value(tableKey);
        auto byPage = _tableBandsByPage.find(tableKey);
        if (byPage == _tableBandsByPage.end()) {
            const std::shared_ptr<const EditorMeasuredTableLayout> table = measuredTableForRow(rowIndex);
            if (!table)
                throw StateError(u"EditorPagedViewportLayout has no measured table for row %1."_s.arg(rowIndex));
            // The bands of the whole table are grouped by page once and kept under its key, so
            // later scrolls only look pages up. The grouping is valid only for the plan it was
            // computed from.
            QHash<int, QList<EditorTablePageBandFragment>> grouped;
            for (const EditorTablePageBandFragment &band : table->pageBandFragments(plan))
                grouped[band.fragment.pageIndex].append(band);
            byPage = _tableBandsByPage.insert(tableKey, grouped);
        }
        for (const int page : pages.indices()) {
            const qsizetype bands = byPage->value(page).size();
            for (qsizetype i = 0; i < bands; ++i)
                projections.append(EditorPagedTableBandProjection{rowIndex});
        }
    }
    return projections;
}

} // namespace orvel
