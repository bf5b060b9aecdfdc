#pragma once

#include "editor/layout/editor_flow_block.h"
#include "editor/layout/editor_page_geometry.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <optional>
#include <ranges>

namespace orvel {

// The slice [sourceTop, sourceBottom] of one flow block (in the block's own y, 0 at its
// top) that stands on one page; canvasRect is where it stands on the canvas.
struct EditorPageFragment {
    int blockKey = 0;
    int blockIndex = 0;
    int pageIndex = 0;
    double sourceTop = 0;
    double sourceBottom = 0;
    QRectF canvasRect{};

    bool operator==(const EditorPageFragment &other) const = default;
};

struct EditorPage {
    int index = 0;
    QRectF canvasRect{};
    QList<EditorPageFragment> fragments{}; // top to bottom
};

// Page indices [start, end).
struct EditorPageRange {
    int start = 0;
    int end = 0;

    static constexpr EditorPageRange empty() { return {}; }
    auto indices() const { return std::views::iota(start, end); }

    bool operator==(const EditorPageRange &other) const = default;
};

struct EditorSourceHit {
    int blockKey = 0;
    int pageIndex = 0;
    double sourceY = 0;

    bool operator==(const EditorSourceHit &other) const = default;
};

// Flow blocks cut onto pages, and the mapping between a block's own y and the canvas
// y. Immutable.
class EditorPagePlan {
public:
    EditorPagePlan(QHash<int, double> blockHeights, EditorPageGeometry geometry, QList<EditorPage> pages);

    // Greedy and never looking back: each page takes as many whole segments as fit.
    // EditorPagePlanInputException for a duplicate key; EditorUnsplittableSegmentException
    // for a segment taller than the page body.
    static EditorPagePlan paginate(const QList<EditorFlowBlock> &blocks, const EditorPageGeometry &geometry);

    const EditorPageGeometry &geometry() const { return _geometry; }
    const QList<EditorPage> &pages() const { return _pages; }
    const QHash<int, double> &blockHeights() const { return _blockHeights; }
    // Every fragment, page by page, in placement order.
    const QList<EditorPageFragment> &fragments() const { return _fragments; }

    // The bottom of the last page.
    double canvasHeight() const;
    // The nearest fragment's point for a canvas y (a gap or margin maps to the nearest
    // fragment edge, a shared edge to the lower fragment); nothing without fragments.
    // ArgumentError on "canvasY" for a y that is not finite.
    std::optional<EditorSourceHit> canvasYToSource(double canvasY) const;
    // A y exactly on a page break maps to the top of the next page's fragment.
    double sourceToCanvasY(int blockKey, double sourceY) const;
    // ArgumentError on "localKey": "Unknown block key." for a key the plan does not hold.
    const QList<EditorPageFragment> &fragmentsForBlock(int blockKey) const;
    // The pages that a canvas rectangle meets.
    EditorPageRange visiblePageRangeFor(const QRectF &canvasViewport) const;

private:
    EditorPageGeometry _geometry;
    QList<EditorPage> _pages;
    QHash<int, double> _blockHeights;
    QHash<int, QList<EditorPageFragment>> _fragmentsByBlock;
    QList<EditorPageFragment> _fragments;
};

} // namespace orvel
