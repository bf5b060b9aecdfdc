#pragma once

#include <QString>

namespace orvel {

enum class TodayFocusTimeKind { category, task, routine, creator, platform };

// One row of the list of what was worked on today.
struct TodayFocusTime {
    QString label{};
    QString subtitle{};
    qint64 seconds = 0; // a category row counts its whole subtree
    TodayFocusTimeKind kind = TodayFocusTimeKind::category;
    qint64 depth = 0;

    bool operator==(const TodayFocusTime &other) const = default;
};

} // namespace orvel
