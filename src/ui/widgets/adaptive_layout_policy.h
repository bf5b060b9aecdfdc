#pragma once

namespace orvel {

// How many equal items of a smallest extent fit side by side into a width, and how wide each
// then is. Expects maxItems >= 1, minItemExtent > 0 and spacing >= 0.
struct AdaptiveLayoutPolicy {
    static int fittingItemCount(int maxItems, double availableExtent, double spacing, double minItemExtent);
    static double fittedItemExtent(int maxItems, double availableExtent, double spacing, double minItemExtent);
};

} // namespace orvel
