#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

struct FocusWeeklyGoalFields {
    std::optional<qint64> id{};
    std::optional<QString> syncId{};
    Instant weekStart{}; // local midnight of the Monday that begins the week
    qint64 targetSeconds = 0;
    qint64 limitSeconds = 0; // 0: no limit
    // The scope of the target and of the limit; distinct and ascending when read.
    std::vector<qint64> categoryIds{};
    std::vector<qint64> platformIds{};
    std::vector<qint64> limitCategoryIds{};
    std::vector<qint64> limitPlatformIds{};
    Instant createdAt{};
    Instant updatedAt{};
    bool operator==(const FocusWeeklyGoalFields &other) const = default;
};

// Unset keeps the field; the callers pass values in range.
struct FocusWeeklyGoalChanges {
    std::optional<qint64> targetSeconds{};
    std::optional<qint64> limitSeconds{};
    std::optional<std::vector<qint64>> categoryIds{};
    std::optional<std::vector<qint64>> platformIds{};
    std::optional<std::vector<qint64>> limitCategoryIds{};
    std::optional<std::vector<qint64>> limitPlatformIds{};
    std::optional<Instant> updatedAt{};
};

// One week's focus goal: a target of focused time and a limit, each over its scope
// (a row of `focus_weekly_goals`).
class FocusWeeklyGoal {
public:
    explicit FocusWeeklyGoal(FocusWeeklyGoalFields fields) : _f(std::move(fields)) {}

    // Seconds are limited to 0..31536000; undecodable id lists read as empty.
    static FocusWeeklyGoal fromDatabaseMap(const SqlRow &row);
    // `sync_id` first, only when held; the id lists as held.
    SqlRow toDatabaseMap() const;
    FocusWeeklyGoal copyWith(const FocusWeeklyGoalChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    const std::optional<QString> &syncId() const { return _f.syncId; }
    const Instant &weekStart() const { return _f.weekStart; }
    qint64 targetSeconds() const { return _f.targetSeconds; }
    qint64 limitSeconds() const { return _f.limitSeconds; }
    const std::vector<qint64> &categoryIds() const { return _f.categoryIds; }
    const std::vector<qint64> &platformIds() const { return _f.platformIds; }
    const std::vector<qint64> &limitCategoryIds() const { return _f.limitCategoryIds; }
    const std::vector<qint64> &limitPlatformIds() const { return _f.limitPlatformIds; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

    bool operator==(const FocusWeeklyGoal &other) const = default;

private:
    FocusWeeklyGoalFields _f;
};

// "focus-week:" and the week start's date key: every device derives the same id for a week.
QString focusWeeklyGoalSyncId(const Instant &weekStart);

// Seconds of the weekly goal are limited to 0..31536000 (365 days).
qint64 clampFocusWeekSeconds(qint64 seconds);

// A scope's ids ascending without duplicates, the form goals are saved and measured in.
std::vector<qint64> normalizedFocusScopeIds(std::vector<qint64> ids);

} // namespace orvel
