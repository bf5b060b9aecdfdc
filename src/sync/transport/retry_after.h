#pragma once

#include <algorithm>
#include <chrono>

namespace orvel {

// The wait a 429 asks for, held to 1 s .. 3,600 s (3,600 s itself stays).
inline std::chrono::microseconds clampRetryAfter(std::chrono::microseconds wait)
{
    return std::clamp<std::chrono::microseconds>(wait, std::chrono::seconds(1), std::chrono::seconds(3600));
}

// The same for a wait the server gave in seconds, held in seconds first: a count of about
// 9.2 trillion seconds or more has no microsecond count, and converting it would overflow.
inline std::chrono::microseconds clampRetryAfter(std::chrono::seconds wait)
{
    return std::clamp<std::chrono::seconds>(wait, std::chrono::seconds(1), std::chrono::seconds(3600));
}

} // namespace orvel
