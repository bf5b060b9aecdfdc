#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/models/routine.h"
#include "domain/models/routine_completion_target_snapshot.h"
#include "domain/models/routine_time_entry.h"
#include "domain/models/task.h"
#include "domain/services/overtime_signal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// What the page hands a card on every rebuild. The lists the page shares between cards are
// held, not copied.
struct RoutineCardSources {
    Routine routine{RoutineFields{}};
    std::shared_ptr<const std::vector<Category>> categories;
    std::shared_ptr<const std::vector<CreatorPlatform>> platforms;
    std::vector<Task> tasks;
    std::vector<RoutineTimeEntry> entries;
    bool dense = false;
    bool advanced = false;
    bool creatorOn = false;
    bool operator==(const RoutineCardSources &other) const;
};

// What a card shows, derived from its sources, its completions by day key, the day the user
// selected, the running timer when it runs on this routine, and today.
struct RoutineCardFacts {
    QDate today;
    QDate heatmapStart; // 364 days before today
    QDate selected;     // the selected day in the advanced view, else today
    QString selectedKey;
    RoutineCompletionTargetSnapshot targetInForce{{}, RoutineCompletionMode::repetitions, 1};
    qint64 dayCount = 0;
    qint64 totalRepetitions = 0;
    qint64 activeDays = 0;
    std::map<QString, qint64> seconds; // the records' and the running timer's seconds by day
    std::vector<RoutineTimeEntry> dayRecords;
    qint64 daySeconds = 0;
    qint64 totalSeconds = 0;
    std::vector<Task> dayTasks;
    qint64 dayTasksDone = 0;
    OvertimeSignal overtime;
    QStringList platformNames;
    bool running = false;
    // The chips row: shown when the days, platforms, mode or target differ from the defaults.
    bool showsChips = false;
    bool showsPlatformChip = false;
    bool showsTargetChip = false;

    bool isOverTime() const;
    bool operator==(const RoutineCardFacts &other) const;
};

RoutineCardFacts routineCardFacts(const RoutineCardSources &sources, const std::map<QString, qint64> &counts,
                                  std::optional<QDate> selectedDay, const FocusTimerSnapshot &timer, const QDate &today);

// Tasks compared field by field.
bool sameRoutineTasks(const std::vector<Task> &a, const std::vector<Task> &b);

// The chip of the routine's platforms: their names among the loaded ones joined by " · ",
// else the number of its platform ids and " platform".
QString routinePlatformChipText(const Routine &routine, const QStringList &platformNames);

} // namespace orvel
