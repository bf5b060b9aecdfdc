/*
 * Distributes flow blocks over pages and answers lookups between canvas and block coordinates. Run
 * fills pages greedily, cutting blocks at their break offsets, and is shared by paginate, which
 * starts from nothing, and repaginate, which keeps the pages before a change and may copy those
 * after it. The fragments are held both inside their pages and in one flat list in placement
 * order; _firstFragmentOfBlock indexes that list with one extra closing entry. The lookups are
 * binary searches over these lists, so their order must be kept.
 */
#include "editor/layout/editor_page_plan.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_layout_number.h"
#include "editor/layout/editor_page_plan_errors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

// The index of each block by its key. EditorPagePlanInputException for a duplicate key.
QHash<int, int> indexBlockKeys(const QList<EditorFlowBlock> &blocks)
{
    QHash<int, int> byKey;
    byKey.reserve(blocks.size());
    for (int index = 0; index < blocks.size(); ++index) {
        // Inserting first would silently replace the earlier block's index.
        if (byKey.contains(blocks[index].key()))
            throw EditorPagePlanInputException(QStringLiteral("Duplicate block key %1.").arg(blocks[index].key()));
        byKey.insert(blocks[index].key(), index);
    }
    return byKey;
}

} // namespace

// One greedy run from the top of a page to the last block: it appends the pages, the
// fragments and where each block's fragments start to the plan it fills.
class EditorPagePlan::Run {
public:
    explicit Run(EditorPagePlan &plan) : _plan(plan) {}

    // Places the blocks from `blockIndex`, `consumed` of it already placed, from the top of
    // the page after the plan's pages. At the top of each further page `takeOver` is asked
    // whether it placed the rest of the pages itself, which ends the run.
    template <class TakeOver> void place(int blockIndex, double consumed, const TakeOver &takeOver)
    {
        const EditorPageGeometry &geometry = _plan._geometry;
        const QList<EditorFlowBlock> &blocks = _plan._blocks;
        const double bodyHeight = geometry.pageHeight() - geometry.marginTop() - geometry.marginBottom();
        // Height already filled on the open page.
        double used = 0;
        for (; blockIndex < blocks.size(); ++blockIndex, consumed = 0) {
            const EditorFlowBlock &block = blocks[blockIndex];
            const QList<double> &offsets = block.breakOffsets();
            // Finds the first break strictly beyond what is placed: with offsets 24, 44 and 70 and
            // 44 consumed, that is 70.
            qsizetype next = std::upper_bound(offsets.begin(), offsets.end(), consumed) - offsets.begin();
            // When a run resumes inside a block, that block's start lies on an earlier page and
            // its entry must stay as it was.
            if (consumed == 0)
                _plan._firstFragmentOfBlock[blockIndex] = _plan._fragments.size();
            while (next < offsets.size()) {
                const double remaining = bodyHeight - used;
                qsizetype k = next;
                // Takes the furthest break that fits. With a body of 50 and offsets 24, 44 and 70,
                // the first fragment runs from 0 to 44; the 26 left over do not fit in the
                // remaining 6 and go to the next page.
                while (k < offsets.size() && offsets[k] - consumed <= remaining)
                    ++k;
                if (k > next) {
                    const double end = offsets[k - 1];
                    const int pageIndex = static_cast<int>(_plan._pages.size());
                    const double top = geometry.canvasPageRectAt(pageIndex).top() + geometry.marginTop() + used;
                    const EditorPageFragment fragment{block.key(), blockIndex, pageIndex, consumed, end,
                                                      QRectF(geometry.marginLeft(), top, geometry.bodyWidth(), end - consumed)};
                    _page.append(fragment);
                    _plan._fragments.append(fragment);
                    used += end - consumed;
                    consumed = end;
                    next = k;
                } else if (!_page.isEmpty()) {
                    // Nothing more fits, so the same break is tried again with a whole empty body.
                    // The page is closed before takeOver is asked, because takeOver reads the new
                    // page's index from the number of closed pages.
                    _closePage();
                    used = 0;
                    if (takeOver(blockIndex, consumed))
                        return;
                } else {
                    // The page is empty, so another page would offer no more room; throwing here
                    // is what keeps the loop from running forever.
                    throw EditorUnsplittableSegmentException(block.key(), consumed, offsets[next], bodyHeight);
                }
            }
        }
        // This also closes an empty page when there are no blocks, so such a plan still has one
        // page. After a takeover it is skipped, as the last page was copied.
        _closePage();
    }

private:
    void _closePage()
    {
        const int index = static_cast<int>(_plan._pages.size());
        _plan._pages.append(EditorPage{index, _plan._geometry.canvasPageRectAt(index), std::move(_page)});
        // Gives the moved-from list a definite empty state, which place() tests to tell a fresh
        // page.
        _page = {};
    }

    EditorPagePlan &_plan;
    QList<EditorPageFragment> _page;
};

EditorPagePlan::EditorPagePlan(QList<EditorFlowBlock> blocks, EditorPageGeometry geometry, QList<EditorPage> pages)
    : _geometry(geometry), _blocks(std::move(blocks)), _pages(std::move(pages)), _blockIndexByKey(indexBlockKeys(_blocks))
{
    for (const EditorPage &page : std::as_const(_pages))
        _fragments.append(page.fragments);
    // A block's fragments stand together in placement order; a block without any starts
    // where the next one does.
    _firstFragmentOfBlock.fill(-1, _blocks.size() + 1);
    // The closing entry lets the last block's fragments be bounded like any other's.
    _firstFragmentOfBlock.last() = _fragments.size();
    // Walking backwards leaves each block with its lowest fragment index. For blocks A, B and C
    // with fragments A, A and C, the entries become 0, -1, 2 and 3, and the next loop turns B's -1
    // into 2, an empty span.
    for (qsizetype i = _fragments.size() - 1; i >= 0; --i) {
        const int block = blockIndexOf(_fragments[i].blockKey);
        if (block >= 0)
            _firstFragmentOfBlock[block] = i;
    }
    for (qsizetype block = _blocks.size() - 1; block >= 0; --block)
        if (_firstFragmentOfBlock[block] < 0)
            _firstFragmentOfBlock[block] = _firstFragmentOfBlock[block + 1];
}

EditorPagePlan EditorPagePlan::paginate(QList<EditorFlowBlock> blocks, const EditorPageGeometry &geometry)
{
    EditorPagePlan plan(geometry);
    // The keys are read before the list is moved away.
    plan._blockIndexByKey = indexBlockKeys(blocks);
    plan._blocks = std::move(blocks);
    plan._firstFragmentOfBlock.resize(plan._blocks.size() + 1);
    Run(plan).place(0, 0, [](int, double) { return false; });
    plan._firstFragmentOfBlock.last() = plan._fragments.size();
    return plan;
}

std::shared_ptr<const EditorPagePlan> EditorPagePlan::repaginate(const std::shared_ptr<const EditorPagePlan> &previous,
                                                                 QList<EditorFlowBlock> blocks)
{
    const EditorPagePlan &old = *previous;
    const QList<EditorFlowBlock> &was = old._blocks;
    // Lists that still share one storage are equal without comparing a single block.
    if (blocks.size() == was.size() && blocks.constData() == was.constData())
        return previous;
    qsizetype firstChanged = 0;
    const qsizetype common = std::min(was.size(), blocks.size());
    while (firstChanged < common && was[firstChanged] == blocks[firstChanged])
        ++firstChanged;
    if (firstChanged == was.size() && firstChanged == blocks.size())
        return previous;
    // Pages are taken over only where the blocks keep their indices, which their fragments name.
    const bool sameIndices = was.size() == blocks.size();
    // Start of the tail of equal blocks; it stays at the end of the list when the block count
    // differs, since indices then shift.
    qsizetype unchangedFrom = blocks.size();
    if (sameIndices)
        while (unchangedFrom > firstChanged && was[unchangedFrom - 1] == blocks[unchangedFrom - 1])
            --unchangedFrom;
    // Blocks outside the changed stretch are equal, keys included, so comparing the stretch is
    // enough to reuse the old key index and skip the duplicate check.
    const bool sameKeys = sameIndices && std::equal(was.begin() + firstChanged, was.begin() + unchangedFrom,
                                                    blocks.begin() + firstChanged,
                                                    [](const EditorFlowBlock &a, const EditorFlowBlock &b) {
                                                        return a.key() == b.key();
                                                    });

    std::shared_ptr<EditorPagePlan> plan(new EditorPagePlan(old._geometry));
    plan->_blockIndexByKey = sameKeys ? old._blockIndexByKey : indexBlockKeys(blocks);
    plan->_blocks = std::move(blocks);
    // The first changed block may now start on the page where the block before it ends, so
    // pagination resumes at the top of that page, in the state the previous plan had there.
    const int resumePage = firstChanged == 0 ? 0 : old._fragments[old._firstFragmentOfBlock[firstChanged] - 1].pageIndex;
    const qsizetype resumeFragment = old._firstFragmentOnPage(resumePage);
    // An old plan without blocks has no fragment to resume from, so the run starts at block 0.
    const bool resumesInBlock = resumeFragment < old._fragments.size();
    const int resumeBlock = resumesInBlock ? old._fragments[resumeFragment].blockIndex : 0;
    const double resumeConsumed = resumesInBlock ? old._fragments[resumeFragment].sourceTop : 0;
    plan->_pages = old._pages.first(resumePage);
    plan->_fragments = old._fragments.first(resumeFragment);
    // The resumed block's own entry is kept too, since Run does not write it when starting partway
    // through the block.
    plan->_firstFragmentOfBlock = old._firstFragmentOfBlock.first(resumeBlock + 1);
    plan->_firstFragmentOfBlock.resize(plan->_blocks.size() + 1);

    // A page that starts where a page of the previous plan started, at the same index and with
    // the same blocks from there on, is that page, and so is every page after it.
    const auto takeOver = [&](int blockIndex, double consumed) {
        // The page index must match because canvas positions depend on it, and the block must lie
        // in the equal tail, or the copied pages would show old content.
        const int pageIndex = static_cast<int>(plan->_pages.size());
        if (!sameIndices || blockIndex < unchangedFrom || pageIndex >= old._pages.size())
            return false;
        const qsizetype oldStart = old._firstFragmentOnPage(pageIndex);
        if (oldStart == old._fragments.size() || old._fragments[oldStart].blockIndex != blockIndex ||
            old._fragments[oldStart].sourceTop != consumed)
            return false;
        // Fragments ahead of this page may have grown or shrunk in number. If the new plan has 7
        // where the old had 5, the shift is 2 and a block that started at 6 now starts at 8.
        const qsizetype shift = plan->_fragments.size() - oldStart;
        plan->_pages.append(old._pages.sliced(pageIndex));
        plan->_fragments.append(old._fragments.sliced(oldStart));
        // With part of the block already consumed, its start was recorded on an earlier page and
        // must not be overwritten. The closing entry is set after the run.
        for (qsizetype block = consumed == 0 ? blockIndex : blockIndex + 1; block < plan->_blocks.size(); ++block)
            plan->_firstFragmentOfBlock[block] = old._firstFragmentOfBlock[block] + shift;
        return true;
    };
    Run(*plan).place(resumeBlock, resumeConsumed, takeOver);
    plan->_firstFragmentOfBlock.last() = plan->_fragments.size();
    return plan;
}

qsizetype EditorPagePlan::_firstFragmentOnPage(int pageIndex) const
{
    // The list's size stands for "no fragment", which callers compare against.
    if (pageIndex >= _pages.size() || _pages[pageIndex].fragments.isEmpty())
        return _fragments.size();
    const EditorPageFragment &top = _pages[pageIndex].fragments.first();
    // The block at the page's top may have begun pages earlier, so the walk goes forward from its
    // first fragment to the one on this page.
    qsizetype index = _firstFragmentOfBlock[blockIndexOf(top.blockKey)];
    while (_fragments[index].pageIndex != pageIndex)
        ++index;
    return index;
}

int EditorPagePlan::blockIndexOf(int blockKey) const
{
    return _blockIndexByKey.value(blockKey, -1);
}

double EditorPagePlan::blockHeight(int blockKey) const
{
    const int index = blockIndexOf(blockKey);
    if (index < 0)
        throw ArgumentError(QStringLiteral("Unknown block key."), QStringLiteral("blockKey"), QString::number(blockKey));
    return _blocks[index].height();
}

double EditorPagePlan::canvasHeight() const
{
    // No gap is counted after the last page: three pages of 1000 with gaps of 24 give 2 * 1024 +
    // 1000 = 3048.
    return static_cast<double>(_pages.size() - 1) * _geometry.pageStride() + _geometry.pageHeight();
}

std::optional<EditorSourceHit> EditorPagePlan::canvasYToSource(double canvasY) const
{
    if (!std::isfinite(canvasY))
        throw ArgumentError(QStringLiteral("Must be finite."), QStringLiteral("canvasY"), editorLayoutNumber(canvasY));
    if (_fragments.isEmpty())
        return std::nullopt;

    // Finds the first fragment whose bottom reaches canvasY. The nearest fragment is that one or
    // the one before; the one after matters when it shares the edge canvasY lies on.
    const auto firstReaching = std::partition_point(
        _fragments.begin(), _fragments.end(),
        [canvasY](const EditorPageFragment &fragment) { return fragment.canvasRect.bottom() < canvasY; });
    const qsizetype lo = firstReaching - _fragments.begin();
    const qsizetype last = std::min(_fragments.size() - 1, lo + 1);

    const EditorPageFragment *winner = nullptr;
    double winnerDistance = 0;
    // Past the last fragment, lo equals the list's size and only the last fragment is tried.
    // Between a bottom at 1000 and a top at 1160, a point at 1050 is 50 from one and 110 from the
    // other, so the upper wins.
    for (qsizetype i = std::max<qsizetype>(lo - 1, 0); i <= last; ++i) {
        const QRectF &rect = _fragments[i].canvasRect;
        const double distance = canvasY < rect.top()      ? rect.top() - canvasY
                                : canvasY > rect.bottom() ? canvasY - rect.bottom()
                                                          : 0;
        // The later candidate wins a tie, so a shared edge belongs to the lower fragment.
        if (winner == nullptr || distance <= winnerDistance) {
            winner = &_fragments[i];
            winnerDistance = distance;
        }
    }
    const QRectF &rect = winner->canvasRect;
    // A point outside the winner is pulled to its nearest edge, so the source position stays
    // within that fragment.
    const double clamped = std::clamp(canvasY, rect.top(), rect.bottom());
    return EditorSourceHit{winner->blockKey, winner->pageIndex, winner->sourceTop + clamped - rect.top()};
}

double EditorPagePlan::sourceToCanvasY(int blockKey, double sourceY) const
{
    const double height = blockHeight(blockKey);
    if (!std::isfinite(sourceY) || sourceY < 0 || sourceY > height)
        throw ArgumentError(QStringLiteral("Must be finite and inside the block source interval."),
                            QStringLiteral("sourceY"), editorLayoutNumber(sourceY));

    const std::span<const EditorPageFragment> fragments = fragmentsForBlock(blockKey);
    // A break offset belongs to the fragment that starts there: with fragments 0 to 44 and 44 to
    // 70, 44 maps to the top of the second. A sourceY equal to the block's height passes them all,
    // hence the step back to the last.
    auto fragment = std::partition_point(fragments.begin(), fragments.end(), [sourceY](const EditorPageFragment &f) {
        return f.sourceBottom <= sourceY;
    });
    if (fragment == fragments.end())
        --fragment;
    return fragment->canvasRect.top() + (sourceY - fragment->sourceTop);
}

std::span<const EditorPageFragment> EditorPagePlan::fragmentsForBlock(int blockKey) const
{
    const int index = blockIndexOf(blockKey);
    if (index < 0)
        throw ArgumentError(QStringLiteral("Unknown block key."), QStringLiteral("localKey"), QString::number(blockKey));
    const qsizetype first = _firstFragmentOfBlock[index];
    // The next block's start ends this span, so a block without fragments yields an empty one. The
    // span points into the plan's own list and must not outlive it.
    return {_fragments.constData() + first, std::size_t(_firstFragmentOfBlock[index + 1] - first)};
}

EditorPageRange EditorPagePlan::visiblePageRangeFor(const QRectF &canvasViewport) const
{
    const double left = canvasViewport.left();
    const double top = canvasViewport.top();
    const double right = canvasViewport.right();
    const double bottom = canvasViewport.bottom();
    const bool finite = std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom);
    if (!finite || !(left <= right) || !(top <= bottom))
        throw ArgumentError(QStringLiteral("Must have finite ordered edges."), QStringLiteral("canvasViewport"),
                            editorLayoutRect(canvasViewport));
    // Pages cover x from 0 to the page width, so a viewport beside them, or one without area,
    // shows none.
    if (right - left <= 0 || bottom - top <= 0 || right <= 0 || left >= _geometry.pageWidth())
        return EditorPageRange::empty();

    const auto firstPage = [this](auto isBefore) {
        return static_cast<int>(std::partition_point(_pages.begin(), _pages.end(), isBefore) - _pages.begin());
    };
    // The range runs from the first page ending below the viewport's top up to, but excluding, the
    // first starting at or below its bottom. With pages of 1000 and gaps of 24, a viewport from
    // 900 to 1100 gives 0 and 2, and one from 1005 to 1020, inside a gap, gives 1 and 1, which is
    // empty.
    const int start = firstPage([top](const EditorPage &page) { return !(page.canvasRect.bottom() > top); });
    const int endCandidate = firstPage([bottom](const EditorPage &page) { return !(page.canvasRect.top() >= bottom); });
    return {start, std::max(start, endCandidate)};
}

} // namespace orvel
