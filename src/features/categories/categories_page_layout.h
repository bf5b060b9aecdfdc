#pragma once

namespace orvel {

// The tree's two lanes of branches need this much width; below it the cards form one list.
inline constexpr int kCategoryLanesWidth = 1100;

inline bool usesCategoryLanes(int treeWidth) { return treeWidth >= kCategoryLanesWidth; }

} // namespace orvel
