#pragma once

#include <algorithm>
#include <chrono>

namespace orvel {

// The wait a 429 asks for, held to 1 s .. 3,600 s (3,600 s itself stays).
inline std::chrono::microseconds clampRetryAfter(std::chrono::microseconds wait)
{
    return std::clamp<std::chrono::microseconds>(wait, std::chrono::seconds(1), std::chrono::seconds(3600));
}

} // namespace orvel
