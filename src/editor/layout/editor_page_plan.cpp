#include "editor/layout/editor_page_plan.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_layout_number.h"
#include "editor/layout/editor_page_plan_errors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvel {

EditorPagePlan::EditorPagePlan(QHash<int, double> blockHeights, EditorPageGeometry geometry, QList<EditorPage> pages)
    : _geometry(geometry), _pages(std::move(pages)), _blockHeights(std::move(blockHeights))
{
    qsizetype fragments = 0;
    for (const EditorPage &page : std::as_const(_pages))
        fragments += page.fragments.size();
    _fragments.reserve(fragments);
    _fragmentsByBlock.reserve(_blockHeights.size());
    for (const EditorPage &page : std::as_const(_pages)) {
        for (const EditorPageFragment &fragment : page.fragments) {
            _fragmentsByBlock[fragment.blockKey].append(fragment);
            _fragments.append(fragment);
        }
    }
}

EditorPagePlan EditorPagePlan::paginate(const QList<EditorFlowBlock> &blocks, const EditorPageGeometry &geometry)
{
    QHash<int, double> heights;
    heights.reserve(blocks.size());
    for (const EditorFlowBlock &block : blocks) {
        if (heights.contains(block.key()))
            throw EditorPagePlanInputException(QStringLiteral("Duplicate block key %1.").arg(block.key()));
        heights.insert(block.key(), block.height());
    }

    const double bodyHeight = geometry.pageHeight() - geometry.marginTop() - geometry.marginBottom();
    QList<QList<EditorPageFragment>> pageFragments(1);
    double used = 0;
    for (int blockIndex = 0; blockIndex < blocks.size(); ++blockIndex) {
        const EditorFlowBlock &block = blocks[blockIndex];
        const QList<double> &offsets = block.breakOffsets();
        double consumed = 0;
        qsizetype next = 0;
        while (next < offsets.size()) {
            const double remaining = bodyHeight - used;
            qsizetype k = next;
            while (k < offsets.size() && offsets[k] - consumed <= remaining)
                ++k;
            if (k > next) {
                const double end = offsets[k - 1];
                const int pageIndex = static_cast<int>(pageFragments.size() - 1);
                const double top = geometry.canvasPageRectAt(pageIndex).top() + geometry.marginTop() + used;
                pageFragments.last().append(EditorPageFragment{block.key(), blockIndex, pageIndex, consumed, end,
                                             QRectF(geometry.marginLeft(), top, geometry.bodyWidth(), end - consumed)});
                used += end - consumed;
                consumed = end;
                next = k;
            } else if (!pageFragments.last().isEmpty()) {
                pageFragments.emplaceBack();
                used = 0;
            } else {
                throw EditorUnsplittableSegmentException(block.key(), consumed, offsets[next], bodyHeight);
            }
        }
    }

    QList<EditorPage> pages;
    pages.reserve(pageFragments.size());
    for (int index = 0; index < pageFragments.size(); ++index)
        pages.append(EditorPage{index, geometry.canvasPageRectAt(index), std::move(pageFragments[index])});
    return EditorPagePlan(std::move(heights), geometry, std::move(pages));
}

double EditorPagePlan::canvasHeight() const
{
    return static_cast<double>(_pages.size() - 1) * _geometry.pageStride() + _geometry.pageHeight();
}

std::optional<EditorSourceHit> EditorPagePlan::canvasYToSource(double canvasY) const
{
    if (!std::isfinite(canvasY))
        throw ArgumentError(QStringLiteral("Must be finite."), QStringLiteral("canvasY"), editorLayoutNumber(canvasY));
    if (_fragments.isEmpty())
        return std::nullopt;

    const auto firstReaching = std::partition_point(
        _fragments.begin(), _fragments.end(),
        [canvasY](const EditorPageFragment &fragment) { return fragment.canvasRect.bottom() < canvasY; });
    const qsizetype lo = firstReaching - _fragments.begin();
    const qsizetype last = std::min(_fragments.size() - 1, lo + 1);

    const EditorPageFragment *winner = nullptr;
    double winnerDistance = 0;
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
    const double clamped = std::clamp(canvasY, rect.top(), rect.bottom());
    return EditorSourceHit{winner->blockKey, winner->pageIndex, winner->sourceTop + clamped - rect.top()};
}

double EditorPagePlan::sourceToCanvasY(int blockKey, double sourceY) const
{
    const auto height = _blockHeights.constFind(blockKey);
    if (height == _blockHeights.constEnd())
        throw ArgumentError(QStringLiteral("Unknown block key."), QStringLiteral("blockKey"), QString::number(blockKey));
    if (!std::isfinite(sourceY) || sourceY < 0 || sourceY > *height)
        throw ArgumentError(QStringLiteral("Must be finite and inside the block source interval."),
                            QStringLiteral("sourceY"), editorLayoutNumber(sourceY));

    const QList<EditorPageFragment> &fragments = fragmentsForBlock(blockKey);
    auto fragment = std::partition_point(fragments.begin(), fragments.end(), [sourceY](const EditorPageFragment &f) {
        return f.sourceBottom <= sourceY;
    });
    if (fragment == fragments.end())
        --fragment;
    return fragment->canvasRect.top() + (sourceY - fragment->sourceTop);
}

const QList<EditorPageFragment> &EditorPagePlan::fragmentsForBlock(int blockKey) const
{
    const auto fragments = _fragmentsByBlock.constFind(blockKey);
    if (fragments == _fragmentsByBlock.constEnd())
        throw ArgumentError(QStringLiteral("Unknown block key."), QStringLiteral("localKey"), QString::number(blockKey));
    return *fragments;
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
    if (right - left <= 0 || bottom - top <= 0 || right <= 0 || left >= _geometry.pageWidth())
        return EditorPageRange::empty();

    const auto firstPage = [this](auto isBefore) {
        return static_cast<int>(std::partition_point(_pages.begin(), _pages.end(), isBefore) - _pages.begin());
    };
    const int start = firstPage([top](const EditorPage &page) { return !(page.canvasRect.bottom() > top); });
    const int endCandidate = firstPage([bottom](const EditorPage &page) { return !(page.canvasRect.top() >= bottom); });
    return {start, std::max(start, endCandidate)};
}

} // namespace orvel
