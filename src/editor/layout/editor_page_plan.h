#pragma once

#include "editor/layout/editor_flow_block.h"
#include "editor/layout/editor_page_geometry.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <memory>
#include <optional>
#include <ranges>
#include <span>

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
    // A plan of given pages, whose fragments name the blocks by index and key.
    // EditorPagePlanInputException for a duplicate key.
    EditorPagePlan(QList<EditorFlowBlock> blocks, EditorPageGeometry geometry, QList<EditorPage> pages);

    // Greedy and never looking back: each page takes as many whole segments as fit.
    // EditorPagePlanInputException for a duplicate key; EditorUnsplittableSegmentException
    // for a segment taller than the page body.
    static EditorPagePlan paginate(QList<EditorFlowBlock> blocks, const EditorPageGeometry &geometry);
    // The plan `paginate` makes of `blocks`, from the plan of the blocks before an edit: the
    // pages before the first changed block stay as they are, pagination resumes at the top of
    // the page where the block before it ends, and once a page starts where a page of
    // `previous` started, with the same blocks from there on, the rest of `previous`'s pages
    // are taken over. The pages are shared with `previous`, and `previous` itself is the
    // answer when nothing changed. Fails as `paginate`.
    static std::shared_ptr<const EditorPagePlan> repaginate(const std::shared_ptr<const EditorPagePlan> &previous,
                                                            QList<EditorFlowBlock> blocks);

    const EditorPageGeometry &geometry() const { return _geometry; }
    const QList<EditorFlowBlock> &blocks() const { return _blocks; }
    const QList<EditorPage> &pages() const { return _pages; }
    // ArgumentError on "blockKey": "Unknown block key." for a key the plan does not hold.
    double blockHeight(int blockKey) const;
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
    // The block's fragments, top to bottom. ArgumentError on "localKey": "Unknown block key."
    // for a key the plan does not hold.
    std::span<const EditorPageFragment> fragmentsForBlock(int blockKey) const;
    // The pages that a canvas rectangle meets.
    EditorPageRange visiblePageRangeFor(const QRectF &canvasViewport) const;
    // The index of a block key in `blocks`, or -1.
    int blockIndexOf(int blockKey) const;

private:
    class Run;

    explicit EditorPagePlan(EditorPageGeometry geometry) : _geometry(geometry) {}
    // Where the page's first fragment stands in `_fragments`; its size for an empty page or none.
    qsizetype _firstFragmentOnPage(int pageIndex) const;

    EditorPageGeometry _geometry;
    QList<EditorFlowBlock> _blocks;
    QList<EditorPage> _pages;
    QList<EditorPageFragment> _fragments;
    // Shared by the plans of an edited document while its blocks keep their keys.
    QHash<int, int> _blockIndexByKey;
    // Where each block's fragments start in `_fragments`, with the end of the last block.
    QList<qsizetype> _firstFragmentOfBlock;
};

} // namespace orvel
