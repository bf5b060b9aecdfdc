#pragma once

#include "core/utils/instant.h"
#include "domain/models/category_time_entry.h"
#include "domain/models/creator_platform_attribution.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/time_entry.h"

#include <QString>
#include <map>
#include <set>
#include <vector>

namespace orvel {

// The stored focus statistics, in whole seconds and counts; maps are keyed by row id.
struct FocusTimeSnapshotFields {
    // Time that counts directly for a category (task, routine and category records).
    std::map<qint64, qint64> directSecondsByCategory{};
    std::map<qint64, qint64> entryCountsByCategory{};
    qint64 uncategorizedSeconds = 0;
    qint64 uncategorizedEntryCount = 0;

    std::map<qint64, qint64> taskSecondsByPlatform{};
    std::map<qint64, qint64> taskEntryCountsByPlatform{};
    std::map<qint64, qint64> routineSecondsByPlatform{};
    std::map<qint64, qint64> routineEntryCountsByPlatform{};
    // Empty when creator time is left out.
    std::map<qint64, qint64> platformRecordSecondsByPlatform{};
    std::map<qint64, qint64> platformRecordCountsByPlatform{};
    // Name and priority of the platforms met in the routine totals.
    std::map<qint64, CreatorPlatformAttribution> routinePlatformAttributions{};

    qint64 taskSeconds = 0;
    qint64 routineSeconds = 0;
    qint64 categorySeconds = 0;

    qint64 todaySeconds = 0;
    qint64 weekSeconds = 0;
    qint64 monthSeconds = 0;
    qint64 allTimeSeconds = 0;

    qint64 activeDays = 0;
    qint64 weekActiveDays = 0;
    qint64 monthActiveDays = 0;
    std::set<QString> activeDayKeys{}; // "YYYY-MM-DD"
    qint64 averageSecondsPerActiveDay = 0;

    // The latest end of a record of each task, routine and category (its own records).
    std::map<qint64, Instant> taskLastActivity{};
    std::map<qint64, Instant> routineLastActivity{};
    std::map<qint64, Instant> categoryLastActivity{};
    // The records of today, newest start first.
    std::vector<TimeEntry> todayTaskEntries{};
    std::vector<RoutineTimeEntry> todayRoutineEntries{};
    std::vector<CategoryTimeEntry> todayCategoryEntries{};

    bool operator==(const FocusTimeSnapshotFields &other) const = default;
};

class FocusTimeSnapshot {
public:
    FocusTimeSnapshot() = default;
    explicit FocusTimeSnapshot(FocusTimeSnapshotFields fields) : _f(std::move(fields)) {}

    // Local midnight of the Monday of the week `now` falls in: the start of the week
    // figures. Taken from the calendar, so a week that changes clocks still starts at midnight.
    static Instant weekStart(const Instant &now);

    const std::map<qint64, qint64> &directSecondsByCategory() const { return _f.directSecondsByCategory; }
    const std::map<qint64, qint64> &entryCountsByCategory() const { return _f.entryCountsByCategory; }
    qint64 uncategorizedSeconds() const { return _f.uncategorizedSeconds; }
    qint64 uncategorizedEntryCount() const { return _f.uncategorizedEntryCount; }
    const std::map<qint64, qint64> &taskSecondsByPlatform() const { return _f.taskSecondsByPlatform; }
    const std::map<qint64, qint64> &taskEntryCountsByPlatform() const { return _f.taskEntryCountsByPlatform; }
    const std::map<qint64, qint64> &routineSecondsByPlatform() const { return _f.routineSecondsByPlatform; }
    const std::map<qint64, qint64> &routineEntryCountsByPlatform() const { return _f.routineEntryCountsByPlatform; }
    const std::map<qint64, qint64> &platformRecordSecondsByPlatform() const
    {
        return _f.platformRecordSecondsByPlatform;
    }
    const std::map<qint64, qint64> &platformRecordCountsByPlatform() const
    {
        return _f.platformRecordCountsByPlatform;
    }
    const std::map<qint64, CreatorPlatformAttribution> &routinePlatformAttributions() const
    {
        return _f.routinePlatformAttributions;
    }
    qint64 taskSeconds() const { return _f.taskSeconds; }
    qint64 routineSeconds() const { return _f.routineSeconds; }
    qint64 categorySeconds() const { return _f.categorySeconds; }
    qint64 todaySeconds() const { return _f.todaySeconds; }
    qint64 weekSeconds() const { return _f.weekSeconds; }
    qint64 monthSeconds() const { return _f.monthSeconds; }
    qint64 allTimeSeconds() const { return _f.allTimeSeconds; }
    qint64 activeDays() const { return _f.activeDays; }
    qint64 weekActiveDays() const { return _f.weekActiveDays; }
    qint64 monthActiveDays() const { return _f.monthActiveDays; }
    const std::set<QString> &activeDayKeys() const { return _f.activeDayKeys; }
    qint64 averageSecondsPerActiveDay() const { return _f.averageSecondsPerActiveDay; }
    const std::map<qint64, Instant> &taskLastActivity() const { return _f.taskLastActivity; }
    const std::map<qint64, Instant> &routineLastActivity() const { return _f.routineLastActivity; }
    const std::map<qint64, Instant> &categoryLastActivity() const { return _f.categoryLastActivity; }
    const std::vector<TimeEntry> &todayTaskEntries() const { return _f.todayTaskEntries; }
    const std::vector<RoutineTimeEntry> &todayRoutineEntries() const { return _f.todayRoutineEntries; }
    const std::vector<CategoryTimeEntry> &todayCategoryEntries() const { return _f.todayCategoryEntries; }

    const FocusTimeSnapshotFields &fields() const { return _f; }

private:
    FocusTimeSnapshotFields _f;
};

} // namespace orvel
