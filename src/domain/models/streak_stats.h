#pragma once

#include <QtGlobal>

namespace orvel {

// Runs of consecutive qualified days: the one ending today or yesterday, and the longest.
struct StreakStats {
    qint64 current = 0;
    qint64 longest = 0;
    bool operator==(const StreakStats &other) const = default;
};

} // namespace orvel
