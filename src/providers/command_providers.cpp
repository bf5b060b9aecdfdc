/*
 * Builds command objects for a container. A body here reads its repositories through its
 * reference, makes an invalidator around that reference where the command needs one, and passes
 * the parts to the command without handing over ownership. owningParts then bundles the command
 * with the shared pointers behind those parts, so the one pointer handed out keeps the whole group
 * alive. A part used by the command but left out of that list could be destroyed while the command
 * still refers to it.
 */
#include "providers/command_providers.h"

#include "providers/command_ownership.h"
#include "providers/invalidators/provider_budget_command_invalidator.h"
#include "providers/invalidators/provider_category_command_invalidator.h"
#include "providers/invalidators/provider_creator_collaboration_command_invalidator.h"
#include "providers/invalidators/provider_creator_command_invalidator.h"
#include "providers/invalidators/provider_creator_production_stage_command_invalidator.h"
#include "providers/invalidators/provider_focus_weekly_goal_command_invalidator.h"
#include "providers/invalidators/provider_routine_command_invalidator.h"
#include "providers/invalidators/provider_task_command_invalidator.h"
#include "providers/invalidators/provider_task_organization_command_invalidator.h"
#include "providers/invalidators/provider_task_recurrence_command_invalidator.h"
#include "providers/invalidators/provider_time_entry_command_invalidator.h"
#include "providers/invalidators/provider_timer_history_command_invalidator.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "providers/telemetry_tracker.h"

namespace orvel {
namespace {

// Asks the creator switch on every call, so a command built earlier follows the switch.
CreatorFeatureEnabled creatorEnabledFor(const ProviderRef &ref)
{
    // The reference is captured by copy, because the closure goes to the command and outlives the
    // call of the body that owns the parameter.
    return [ref] { return ref.read(creatorFeatureProvider); };
}

} // namespace

const Provider<std::shared_ptr<TaskCommands>> taskCommandsProvider("taskCommandsProvider", [](ProviderRef &ref) {
    const auto tasks = ref.read(taskRepositoryProvider);
    const auto recurrence = ref.read(taskRecurrenceRepositoryProvider);
    // The parts list stores this as shared_ptr<void>, which still destroys it as its real type,
    // since make_shared fixes the deleter here.
    const auto invalidator = std::make_shared<ProviderTaskCommandInvalidator>(ref);
    // The recurrence store goes in as a raw pointer and the other two parts as references; neither
    // form owns anything, so all three stand in the parts list. The list copies the shared
    // pointers instead of moving them: the arguments of owningParts may be evaluated in either
    // order, and a pointer already moved from would be null when dereferenced.
    return owningParts(std::make_unique<TaskCommands>(*tasks, recurrence.get(), *invalidator, telemetryTrackerFor(),
                                                      systemClock),
                       {tasks, recurrence, invalidator});
});

const Provider<std::shared_ptr<TaskRecurrenceCommands>> taskRecurrenceCommandsProvider(
    "taskRecurrenceCommandsProvider", [](ProviderRef &ref) {
        const auto store = ref.read(taskRecurrenceRepositoryProvider);
        const auto invalidator = std::make_shared<ProviderTaskRecurrenceCommandInvalidator>(ref);
        // This command takes neither a clock nor telemetry, so its parts list names everything it
        // was given.
        return owningParts(std::make_unique<TaskRecurrenceCommands>(*store, *invalidator), {store, invalidator});
    });

const Provider<std::shared_ptr<TaskOrganizationCommands>> taskOrganizationCommandsProvider(
    "taskOrganizationCommandsProvider", [](ProviderRef &ref) {
        const auto store = ref.read(taskOrganizationRepositoryProvider);
        const auto invalidator = std::make_shared<ProviderTaskOrganizationCommandInvalidator>(ref);
        // The clock is named directly instead of being read through `ref`, so binding providers in
        // a container can replace the store but not the clock.
        return owningParts(std::make_unique<TaskOrganizationCommands>(*store, *invalidator, systemClock),
                           {store, invalidator});
    });

const Provider<std::shared_ptr<RoutineCommands>> routineCommandsProvider("routineCommandsProvider", [](ProviderRef &ref) {
    const auto routines = ref.read(routineRepositoryProvider);
    const auto timeEntries = ref.read(routineTimeEntryRepositoryProvider);
    const auto invalidator = std::make_shared<ProviderRoutineCommandInvalidator>(ref);
    // Both stores are dereferenced while the command is built, so neither repository provider may
    // yield a null pointer.
    return owningParts(std::make_unique<RoutineCommands>(*routines, *timeEntries, *invalidator, telemetryTrackerFor()),
                       {routines, timeEntries, invalidator});
});

const Provider<std::shared_ptr<CategoryCommands>> categoryCommandsProvider("categoryCommandsProvider", [](ProviderRef &ref) {
    const auto categories = ref.read(categoryRepositoryProvider);
    const auto invalidator = std::make_shared<ProviderCategoryCommandInvalidator>(ref);
    // telemetryTrackerFor is called once for each build of the command, unlike the creator switch
    // further down, which is asked again on later calls.
    return owningParts(std::make_unique<CategoryCommands>(*categories, *invalidator, telemetryTrackerFor()),
                       {categories, invalidator});
});

const Provider<std::shared_ptr<BudgetCommands>> budgetCommandsProvider("budgetCommandsProvider", [](ProviderRef &ref) {
    const auto entries = ref.read(budgetEntryRepositoryProvider);
    const auto subscriptions = ref.read(budgetSubscriptionRepositoryProvider);
    // A rebuild of this command makes a new invalidator, while the two reads above give the stores
    // the container holds at that moment.
    const auto invalidator = std::make_shared<ProviderBudgetCommandInvalidator>(ref);
    return owningParts(std::make_unique<BudgetCommands>(*entries, *subscriptions, *invalidator, telemetryTrackerFor()),
                       {entries, subscriptions, invalidator});
});

const Provider<std::shared_ptr<TimeEntryCommands>> timeEntryCommandsProvider("timeEntryCommandsProvider", [](ProviderRef &ref) {
    const auto taskEntries = ref.read(timeEntryRepositoryProvider);
    const auto categoryEntries = ref.read(categoryTimeEntryRepositoryProvider);
    const auto invalidator = std::make_shared<ProviderTimeEntryCommandInvalidator>(ref);
    // Task entries and category entries come from separate repositories, yet one command and one
    // invalidator serve both.
    return owningParts(std::make_unique<TimeEntryCommands>(*taskEntries, *categoryEntries, *invalidator),
                       {taskEntries, categoryEntries, invalidator});
});

const Provider<std::shared_ptr<TimerHistoryCommands>> timerHistoryCommandsProvider(
    "timerHistoryCommandsProvider", [](ProviderRef &ref) {
        const auto store = ref.read(timerHistoryRepositoryProvider);
        const auto invalidator = std::make_shared<ProviderTimerHistoryCommandInvalidator>(ref);
        // When the last pointer to the command goes, the command is destroyed first and then its
        // hold on the store is released; the store itself lives on while the container still holds
        // it.
        return owningParts(std::make_unique<TimerHistoryCommands>(*store, *invalidator), {store, invalidator});
    });

const Provider<std::shared_ptr<FocusWeeklyGoalCommands>> focusWeeklyGoalCommandsProvider(
    "focusWeeklyGoalCommandsProvider", [](ProviderRef &ref) {
        const auto store = ref.read(focusWeeklyGoalRepositoryProvider);
        const auto invalidator = std::make_shared<ProviderFocusWeeklyGoalCommandInvalidator>(ref);
        return owningParts(std::make_unique<FocusWeeklyGoalCommands>(*store, *invalidator), {store, invalidator});
    });

const Provider<std::shared_ptr<CreatorCommands>> creatorCommandsProvider("creatorCommandsProvider", [](ProviderRef &ref) {
    const auto store = ref.read(creatorRepositoryProvider);
    const auto invalidator = std::make_shared<ProviderCreatorCommandInvalidator>(ref);
    // Unlike the two creator commands that follow, this one is not given the creator switch.
    return owningParts(std::make_unique<CreatorCommands>(*store, *invalidator, telemetryTrackerFor()), {store, invalidator});
});

const Provider<std::shared_ptr<CreatorProductionStageCommands>> creatorProductionStageCommandsProvider(
    "creatorProductionStageCommandsProvider", [](ProviderRef &ref) {
        const auto store = ref.read(creatorProductionStageRepositoryProvider);
        const auto invalidator = std::make_shared<ProviderCreatorProductionStageCommandInvalidator>(ref);
        // The switch is passed as a question, not as an answer: if the command is built while the
        // switch is off and it is then turned on, the next call of the closure gives true without
        // a rebuild.
        return owningParts(std::make_unique<CreatorProductionStageCommands>(*store, *invalidator, creatorEnabledFor(ref),
                                                                            telemetryTrackerFor()),
                           {store, invalidator});
    });

const Provider<std::shared_ptr<CreatorCollaborationCommands>> creatorCollaborationCommandsProvider(
    "creatorCollaborationCommandsProvider", [](ProviderRef &ref) {
        const auto store = ref.read(creatorCollaborationRepositoryProvider);
        // The invalidator and the switch closure below both work through this provider's own
        // reference.
        const auto invalidator = std::make_shared<ProviderCreatorCollaborationCommandInvalidator>(ref);
        return owningParts(std::make_unique<CreatorCollaborationCommands>(*store, *invalidator, creatorEnabledFor(ref),
                                                                          telemetryTrackerFor()),
                           {store, invalidator});
    });

const Provider<std::shared_ptr<CreatorCollaborationLinkQueries>> creatorCollaborationLinkQueriesProvider(
    "creatorCollaborationLinkQueriesProvider", [](ProviderRef &ref) {
        const auto store = ref.read(creatorCollaborationLinksRepositoryProvider);
        // No invalidator is made here: the object gets just the store and the switch, so the store
        // is the sole part to own.
        return owningParts(std::make_unique<CreatorCollaborationLinkQueries>(*store, creatorEnabledFor(ref)), {store});
    });

} // namespace orvel
