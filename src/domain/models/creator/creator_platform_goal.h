#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"
#include "core/utils/nullable.h"
#include "domain/models/creator/creator_platform_goal_period.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orvel {

// Targets, progress and each progress change stay within a year of seconds.
inline constexpr qint64 kCreatorGoalCountLimit = 31536000;

struct CreatorPlatformGoalFields {
    std::optional<qint64> id{};
    qint64 platformId = 0;
    QString name{};
    CreatorPlatformGoalPeriod period = CreatorPlatformGoalPeriod::weekly;
    qint64 targetCount = 1;
    qint64 manualProgress = 0;
    std::optional<QDate> manualProgressPeriodStart{}; // the period the manual progress belongs to
    std::optional<qint64> routineId{};                // a routine whose completions count
    Instant createdAt{};
    Instant updatedAt{};
};

// Unset or null keeps; `manualProgressPeriodStart` is cleared by null.
struct CreatorPlatformGoalChanges {
    std::optional<QString> name{};
    std::optional<qint64> manualProgress{};
    Nullable<QDate> manualProgressPeriodStart{};
};

// A weekly or monthly target count of one platform; a row of `creator_platform_goals`.
class CreatorPlatformGoal {
public:
    explicit CreatorPlatformGoal(CreatorPlatformGoalFields fields) : _f(std::move(fields)) {}

    // Counts are truncated; an unreadable period start reads as none.
    static CreatorPlatformGoal fromDatabaseMap(const SqlRow &row);
    SqlRow toDatabaseMap() const;
    CreatorPlatformGoal copyWith(const CreatorPlatformGoalChanges &changes) const;

    const std::optional<qint64> &id() const { return _f.id; }
    qint64 platformId() const { return _f.platformId; }
    const QString &name() const { return _f.name; }
    CreatorPlatformGoalPeriod period() const { return _f.period; }
    qint64 targetCount() const { return _f.targetCount; }
    qint64 manualProgress() const { return _f.manualProgress; }
    const std::optional<QDate> &manualProgressPeriodStart() const { return _f.manualProgressPeriodStart; }
    const std::optional<qint64> &routineId() const { return _f.routineId; }
    const Instant &createdAt() const { return _f.createdAt; }
    const Instant &updatedAt() const { return _f.updatedAt; }

    const CreatorPlatformGoalFields &fields() const { return _f; }

private:
    CreatorPlatformGoalFields _f;
};

} // namespace orvel
