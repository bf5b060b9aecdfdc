/*
 * Sorts tiles by priority and groups them into rows: full-width tiles get a row each, the others
 * collect in lanes until an all-lanes tile or the end closes the row. The result holds only ids
 * and gaps, so it can be computed for any width without touching widgets.
 */
#include "features/shared/planner/priority_span_dashboard_layout.h"

#include "ui/widgets/adaptive_layout_policy.h"

#include <algorithm>

namespace orvel {

PrioritySpanDashboardLayout PrioritySpanDashboardLayout::forWidth(const std::vector<DashboardTile> &tiles,
                                                                  double width, double minLaneWidth, int maxLanes,
                                                                  double gap)
{
    PrioritySpanDashboardLayout layout;
    if (tiles.empty())
        return layout;
    layout.lanes = AdaptiveLayoutPolicy::fittingItemCount(maxLanes, width, gap, minLaneWidth);
    std::vector<const DashboardTile *> ordered;
    for (const DashboardTile &tile : tiles)
        ordered.push_back(&tile);
    // A stable sort keeps tiles of equal priority in the order they were given.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const DashboardTile *a, const DashboardTile *b) { return a->priority < b->priority; });

    auto &rows = layout.rows;
    const auto addFullWidth = [&](const QString &id, double gapBefore) {
        rows.push_back({.gapBefore = gapBefore, .fullWidth = true, .lanes = {QStringList{id}}});
    };
    // In a single lane, span and lane number no longer matter; priority alone sets the order.
    if (layout.lanes == 1) {
        for (const DashboardTile *tile : ordered)
            addFullWidth(tile->id, rows.empty() ? 0 : gap);
        return layout;
    }

    std::vector<QStringList> pending(static_cast<std::size_t>(layout.lanes));
    const auto anyPending = [&] {
        return std::any_of(pending.begin(), pending.end(), [](const QStringList &lane) { return !lane.isEmpty(); });
    };
    // Adds no gap of its own: a row of lanes closed by an all-lanes tile sits directly under
    // what was above it.
    const auto flushLanes = [&] {
        if (!anyPending())
            return;
        // The row gets a copy, so clearing the lanes afterwards leaves it intact.
        rows.push_back({.gapBefore = 0, .fullWidth = false, .lanes = pending});
        for (QStringList &lane : pending)
            lane.clear();
    };
    for (const DashboardTile *tile : ordered) {
        if (tile->span == DashboardSpan::allLanes) {
            // Closes the lanes first, so tiles sorted earlier stay above this one.
            flushLanes();
            addFullWidth(tile->id, rows.empty() ? 0 : gap);
        } else {
            // With two lanes, lane 5 goes to 1 and lane -1 to 0.
            pending[static_cast<std::size_t>(std::clamp(tile->lane, 0, layout.lanes - 1))] << tile->id;
        }
    }
    if (anyPending()) {
        // Read before flushing, since afterwards there is always a row.
        const double gapBefore = rows.empty() ? 0 : gap;
        flushLanes();
        rows.back().gapBefore = gapBefore;
    }
    return layout;
}

} // namespace orvel
