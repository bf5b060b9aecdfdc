/*
 * Declares the providers through which code obtains command objects from a container. They are
 * extern because a const object at namespace scope would otherwise be separate in each source
 * file, and a container tells values apart by the provider's address. Their definitions name no
 * lifetime, so the default keepAlive applies and a command stays when nothing watches it. A caller
 * that copies the shared pointer keeps the command's stores and invalidator alive along with it.
 */
#pragma once

#include "providers/container/provider.h"
#include "application/budget/budget_commands.h"
#include "application/categories/category_commands.h"
#include "application/creator/creator_collaboration_commands.h"
#include "application/creator/creator_collaboration_link_queries.h"
#include "application/creator/creator_commands.h"
#include "application/creator/creator_production_stage_commands.h"
#include "application/focus/focus_weekly_goal_commands.h"
#include "application/routines/routine_commands.h"
#include "application/tasks/task_commands.h"
#include "application/tasks/task_organization_commands.h"
#include "application/tasks/task_recurrence_commands.h"
#include "application/time_entries/time_entry_commands.h"
#include "application/timer_history/timer_history_commands.h"

#include <memory>

namespace orvel {

// The command objects. Each reads its stores once, when it builds, so invalidating a store
// or a view never rebuilds a command; its view invalidator holds this provider's reference.
extern const Provider<std::shared_ptr<TaskCommands>> taskCommandsProvider;
extern const Provider<std::shared_ptr<TaskRecurrenceCommands>> taskRecurrenceCommandsProvider;
extern const Provider<std::shared_ptr<TaskOrganizationCommands>> taskOrganizationCommandsProvider;
extern const Provider<std::shared_ptr<RoutineCommands>> routineCommandsProvider;
extern const Provider<std::shared_ptr<CategoryCommands>> categoryCommandsProvider;
extern const Provider<std::shared_ptr<BudgetCommands>> budgetCommandsProvider;
extern const Provider<std::shared_ptr<TimeEntryCommands>> timeEntryCommandsProvider;
extern const Provider<std::shared_ptr<TimerHistoryCommands>> timerHistoryCommandsProvider;
extern const Provider<std::shared_ptr<FocusWeeklyGoalCommands>> focusWeeklyGoalCommandsProvider;
extern const Provider<std::shared_ptr<CreatorCommands>> creatorCommandsProvider;
// Holds the creator switch as a function, so turning the feature on or off needs no invalidation
// of this provider.
extern const Provider<std::shared_ptr<CreatorProductionStageCommands>> creatorProductionStageCommandsProvider;
extern const Provider<std::shared_ptr<CreatorCollaborationCommands>> creatorCollaborationCommandsProvider;
// Built without an invalidator, unlike the commands above, but with the same creator switch
// function.
extern const Provider<std::shared_ptr<CreatorCollaborationLinkQueries>> creatorCollaborationLinkQueriesProvider;

} // namespace orvel
