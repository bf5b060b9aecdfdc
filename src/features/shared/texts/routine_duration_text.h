#pragma once

#include <QString>
#include <cstdint>

namespace orvel {

// A duration in whole seconds as the planner screens write it: "45 sn", "12 dk", "1 sa 05 dk".
// A negative duration keeps its sign in seconds ("-5 sn").
QString formatRoutineDuration(std::int64_t seconds);

} // namespace orvel
