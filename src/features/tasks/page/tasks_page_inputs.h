#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "domain/models/focus/focus_time_snapshot.h"
#include "domain/models/focus/focus_timer_snapshot.h"
#include "domain/services/overtime_signal.h"

#include <QString>
#include <map>
#include <vector>

namespace orvel {

// The recorded seconds by task with the running task timer's whole seconds added to its task.
std::map<qint64, qint64> tasksPageTimeTotals(const std::map<qint64, qint64> &recorded, const FocusTimerSnapshot &timer);

// The categories whose time, the running timer counted, warrants a warning.
std::map<qint64, OvertimeSignal> tasksPageCategorySignals(const std::vector<Category> &categories,
                                                          const FocusTimeSnapshot &snapshot,
                                                          const FocusTimerSnapshot &timer);

std::map<qint64, QString> tasksPageCategoryNames(const std::vector<Category> &categories);
std::map<qint64, QString> tasksPagePlatformNames(const std::vector<CreatorPlatform> &platforms);

} // namespace orvel
