#pragma once

#include "features/shared/planner/planner_layout.h"

namespace orvel {

// The budget page keeps 32 px on each side; its category and subscription columns stand side
// by side from 980 px inside those margins.
inline constexpr int kBudgetSideMargin = 32;
inline constexpr int kBudgetColumnsWidth = 980;

inline bool budgetColumnsSideBySide(int pageWidth) { return pageWidth - 2 * kBudgetSideMargin >= kBudgetColumnsWidth; }

} // namespace orvel
