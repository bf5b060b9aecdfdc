#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/focus/focus_timer_recovery_state.h"
#include "domain/models/focus/focus_timer_start_values.h"
#include "domain/models/timer_target_type.h"

#include <QString>
#include <chrono>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {

class SqlConnection;

// A session as its `active_timer` row keeps it.
struct ActiveTimerRowFields {
    TimerTargetType kind = TimerTargetType::task;
    qint64 targetId = 0;
    QString startedAtText; // the row's identity, compared as text
    QString targetTitle;
    FocusTimerStartValues values;
    qint64 elapsedSeconds = 0;
    QString lastObservedAtText;
};

// Every column of the row in the table's order, the fixed id 1 first: what a start inserts, and
// what an edit writes over the row it replaces.
SqlRow activeTimerRow(const ActiveTimerRowFields &fields);

// A stored session that can go on as if the program had never stopped.
struct RestoredActiveTimer {
    TimerTargetType kind = TimerTargetType::task;
    qint64 targetId = 0;
    QString targetTitle;
    QString startedAtText; // exactly as stored: the row's identity
    Instant startedAt;     // local
    Instant lastObservedAt;
    std::chrono::microseconds elapsed{0}; // the stored value plus the counted gap since it
    FocusTimerStartValues values;
};

// A stored session that cannot be trusted: kept untouched for the user to review.
struct UnrestorableActiveTimer {
    SqlRow row; // every column as read
    FocusTimerRecoveryState recovery;
};

using ActiveTimerRowReading = std::variant<RestoredActiveTimer, UnrestorableActiveTimer>;

// Checks the `active_timer` row against its target, read on the same connection, in a fixed
// order; the first failed check makes the row unrestorable with its reason. Never throws.
ActiveTimerRowReading readActiveTimerRow(SqlConnection &executor, const SqlRow &row, const Instant &now);

// The protected form of `row`, with `reason` and the fixed "nothing was deleted" sentence.
UnrestorableActiveTimer unrestorableActiveTimer(const SqlRow &row, const QString &reason);

} // namespace orvel
