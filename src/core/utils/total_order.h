#pragma once

#include <cmath>

namespace orvel {

// The total order of doubles: -0.0 before 0.0, NaN after every number (and equal to NaN).
inline int compareTotalOrder(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) == std::isnan(b) ? 0 : (std::isnan(a) ? 1 : -1);
    if (a != b)
        return a < b ? -1 : 1;
    return std::signbit(a) == std::signbit(b) ? 0 : (std::signbit(a) ? -1 : 1);
}

} // namespace orvel
