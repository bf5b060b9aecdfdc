#pragma once

#include <ctime>

namespace orvel::testing {

// The CPU time this process has used so far, in milliseconds, to report beside wall time.
inline double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace orvel::testing
