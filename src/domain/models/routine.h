#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "domain/models/routine_completion_mode.h"
#include "domain/models/routine_completion_target_snapshot.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

struct RoutineFields {
    std::optional<qint64> id{};
    QString title{};
    Instant createdAt{};
    std::optional<qint64> categoryId{};
    bool isArchived = false;
    std::vector<int> scheduledWeekdays{1, 2, 3, 4, 5, 6, 7}; // 1 Monday .. 7 Sunday
    std::vector<qint64> platformIds{};
    RoutineCompletionMode completionMode = RoutineCompletionMode::repetitions;
    qint64 completionTarget = 1;
    // Ascending by effective day, at most one per day.
    std::vector<RoutineCompletionTargetSnapshot> completionTargetHistory{};
    bool operator==(const RoutineFields &other) const = default;
};

// Unset keeps the field.
struct RoutineChanges {
    std::optional<qint64> id{};
    std::optional<QString> title{};
    std::optional<std::vector<RoutineCompletionTargetSnapshot>> completionTargetHistory{};
    std::optional<std::vector<qint64>> platformIds{};
};

// A routine with its linked platforms. Built in memory it holds the values as given;
// read from a row or copied, its target lies within its mode's bounds.
class Routine {
public:
    explicit Routine(RoutineFields fields) : _f(std::move(fields)) {}

    // Bad weekday or history text is no error: it reads as the whole week or no history.
    static Routine fromDatabaseMap(const SqlRow &row, const std::vector<qint64> &platformIds = {});
    // Neither `id` nor the platform links, which live in their own table.
    SqlRow toDatabaseMap() const;
    Routine copyWith(const RoutineChanges &changes) const;

    // The target in force on the date's calendar day: the latest change not after it,
    // else the earliest change, else the routine's own mode and target.
    RoutineCompletionTargetSnapshot completionTargetFor(const Instant &date) const;
    // Whether the date's weekday, in its own zone, is scheduled.
    bool isDueOn(const Instant &date) const;
    bool isCompleteForDate(const Instant &date, qint64 trackedSeconds, qint64 completions) const;
    // The day's measure over its target, within 0..1; 1 when the target is below 1.
    double completionRatioFor(const Instant &date, qint64 trackedSeconds, qint64 completions) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const Instant &createdAt() const { return _f.createdAt; }
    const std::optional<qint64> &categoryId() const { return _f.categoryId; }
    bool isArchived() const { return _f.isArchived; }
    const std::vector<int> &scheduledWeekdays() const { return _f.scheduledWeekdays; }
    const std::vector<qint64> &platformIds() const { return _f.platformIds; }
    RoutineCompletionMode completionMode() const { return _f.completionMode; }
    qint64 completionTarget() const { return _f.completionTarget; }
    const std::vector<RoutineCompletionTargetSnapshot> &completionTargetHistory() const
    {
        return _f.completionTargetHistory;
    }

    bool operator==(const Routine &other) const = default;

private:
    RoutineFields _f;
};

} // namespace orvel
