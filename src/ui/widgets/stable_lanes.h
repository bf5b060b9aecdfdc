#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// Spreads items over side-by-side lanes so that a card never changes column just because
// something was added after it: each item goes to the lane that is lightest so far (the
// lower index on a tie), judged only by the items before it. Without weights the items
// alternate between the lanes. There is always at least one lane and never more lanes than
// items; a weight that is missing, not finite or not above 0 counts as 1.
template <typename T>
std::vector<std::vector<T>> assignStableLanes(
    const std::vector<T> &items, int laneCount,
    const std::function<std::optional<double>(const T &)> &estimatedWeight = {})
{
    const int lanes = std::clamp(laneCount, 1, std::max(1, static_cast<int>(items.size())));
    std::vector<std::vector<T>> result(static_cast<std::size_t>(lanes));
    std::vector<double> weights(static_cast<std::size_t>(lanes), 0.0);
    for (const T &item : items) {
        std::size_t target = 0;
        for (std::size_t lane = 1; lane < weights.size(); ++lane) {
            if (weights[lane] < weights[target])
                target = lane;
        }
        result[target].push_back(item);
        double weight = 1.0;
        if (estimatedWeight) {
            const std::optional<double> estimate = estimatedWeight(item);
            if (estimate && std::isfinite(*estimate) && *estimate > 0)
                weight = *estimate;
        }
        weights[target] += weight;
    }
    return result;
}

// Items that must stay together, in order, in one lane; `weight` stands for the whole group.
template <typename T>
struct StableSliverLaneGroup {
    std::vector<T> items;
    double weight = 1.0;
};

template <typename T>
std::vector<std::vector<StableSliverLaneGroup<T>>> assignStableGroupLanes(
    const std::vector<StableSliverLaneGroup<T>> &groups, int laneCount)
{
    return assignStableLanes<StableSliverLaneGroup<T>>(
        groups, laneCount, [](const StableSliverLaneGroup<T> &group) -> std::optional<double> { return group.weight; });
}

// One entry of a lane of groups, with the space that follows it.
template <typename T>
struct GroupedLaneItem {
    T item;
    double spacingAfter = 0;
};

// A lane's groups as one list of items: the last item of a group is followed by
// `groupSpacing` (nothing after the lane's last group), every other item by `itemSpacing`.
// An empty group adds nothing.
template <typename T>
std::vector<GroupedLaneItem<T>> flattenGroupedLane(
    const std::vector<StableSliverLaneGroup<T>> &lane, double itemSpacing, double groupSpacing)
{
    std::vector<GroupedLaneItem<T>> entries;
    for (std::size_t group = 0; group < lane.size(); ++group) {
        const std::vector<T> &items = lane[group].items;
        const bool lastGroup = group + 1 == lane.size();
        for (std::size_t index = 0; index < items.size(); ++index) {
            const bool lastOfGroup = index + 1 == items.size();
            entries.push_back({items[index], lastOfGroup ? (lastGroup ? 0.0 : groupSpacing) : itemSpacing});
        }
    }
    return entries;
}

} // namespace orvel
