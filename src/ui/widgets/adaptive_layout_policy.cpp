/*
 * Divides a width among equal items, the count first and the extent from it, so that both answers
 * agree.
 */
#include "ui/widgets/adaptive_layout_policy.h"

#include <algorithm>
#include <cmath>

namespace orvel {
namespace {

bool isUsableExtent(double extent) { return std::isfinite(extent) && extent > 0; }

} // namespace

int AdaptiveLayoutPolicy::fittingItemCount(int maxItems, double availableExtent, double spacing, double minItemExtent)
{
    if (!isUsableExtent(availableExtent))
        return 1;
    // Every item needs its extent plus one gap, except the last, which needs no gap.
    const double fitting = std::floor((availableExtent + spacing) / (minItemExtent + spacing));
    // At least one item is kept even where none fits: 200 px for a smallest extent of 300 with
    // gaps of 10 gives 210 / 310, floored to 0 and raised to 1.
    return static_cast<int>(std::clamp(fitting, 1.0, static_cast<double>(std::max(1, maxItems))));
}

double AdaptiveLayoutPolicy::fittedItemExtent(int maxItems, double availableExtent, double spacing,
                                              double minItemExtent)
{
    if (!isUsableExtent(availableExtent))
        return minItemExtent;
    const int count = fittingItemCount(maxItems, availableExtent, spacing, minItemExtent);
    // For 1000 px, gaps of 10 and a smallest extent of 300, three items get (1000 - 20) / 3 =
    // 326.67 each.
    return (availableExtent - spacing * std::max(count - 1, 0)) / count;
}

} // namespace orvel
