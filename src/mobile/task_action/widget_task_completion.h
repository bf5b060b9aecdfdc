#pragma once

#include "application/common/command_result.h"
#include "core/utils/instant.h"
#include "core/utils/json.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"
#include "mobile/task_action/android_routine_completion_event.h"
#include "mobile/task_action/android_task_completion_event.h"
#include "mobile/task_action/android_widget_task_completion_outcome.h"

#include <functional>
#include <optional>
#include <variant>

namespace orvel {

// What the widget sent: an event already read, or the raw argument map, read here.
using AndroidTaskCompletionRequest = std::variant<AndroidTaskCompletionEvent, Json>;
using AndroidRoutineCompletionRequest = std::variant<AndroidRoutineCompletionEvent, Json>;

using WidgetTaskLoader = std::function<std::optional<Task>(qint64 taskId)>;
using WidgetTaskCompleter = std::function<CommandResult<Task>(qint64 taskId)>;

// Completes the task the widget showed, unless it is gone, already done, or changed since the
// widget read it. Reaches the database only through the two functions.
AndroidWidgetTaskCompletionOutcome processAndroidWidgetTaskCompletion(const AndroidTaskCompletionRequest &request,
                                                                      const WidgetTaskCompleter &complete,
                                                                      const WidgetTaskLoader &loadTask);

using WidgetRoutineCount = std::function<qint64(qint64 routineId, const Instant &day)>;
using WidgetRoutineFinder = std::function<std::optional<Routine>(qint64 routineId)>;
using WidgetRoutineIncrementer = std::function<CommandResult<void>(qint64 routineId, const Instant &day)>;

// Adds one completion to the routine for today (the local day of `now`), unless the widget's
// day or count is stale, the routine is not due or not counted in repetitions, or today's
// target is already reached. Reaches the database only through the functions.
AndroidWidgetTaskCompletionOutcome processAndroidWidgetRoutineCompletion(
    const AndroidRoutineCompletionRequest &request, const WidgetRoutineCount &countOn,
    const WidgetRoutineFinder &findRoutine, const WidgetRoutineIncrementer &increment, const Instant &now);

} // namespace orvel
