#pragma once

namespace orvel {

// The planner pages (categories, budget, routines) switch to their narrow arrangement below
// this width.
inline constexpr int kPlannerNarrowWidth = 760;

inline bool isPlannerNarrow(int width) { return width < kPlannerNarrowWidth; }

} // namespace orvel
