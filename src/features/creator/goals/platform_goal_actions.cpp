/*
 * Carries out what the goals section's buttons ask for: saving an edited goal, stepping its manual
 * progress and deleting it. The editor and the confirmation answer later through callbacks, which
 * hold the asking widget in a QPointer and do nothing once it is gone. Commands are read from the
 * container at the moment they run, so the container has to outlive an open dialog. Command
 * failures are reduced to an optional message, which showFailure puts in the snack bar.
 */
#include "features/creator/goals/platform_goal_actions.h"

#include "application/creator/creator_commands.h"
#include "application/routines/routine_commands.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "features/shared/planner/task_confirmation.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kGoalMessageDuration = 4s;

// No message means success, and a widget that is gone leaves no window to show one in; both cases
// are passed over.
void showFailure(const QPointer<QWidget> &context, const std::optional<QString> &message)
{
    if (context && message)
        SnackBarOverlay::of(context).showMessage(*message, kGoalMessageDuration);
}

// Works for the differing result types of the commands, as it uses nothing but failure() and its
// message.
template <class Result>
std::optional<QString> failureText(const Result &result)
{
    const auto failure = result.failure();
    return failure ? std::optional(failure->message) : std::nullopt;
}

} // namespace

// The routine is stored before the goal because the goal needs the id the routine receives.
std::optional<QString> storePlatformGoalDraft(CreatorCommands &creator, RoutineCommands &routines,
                                              const PlatformGoalDraft &draft,
                                              const std::optional<CreatorPlatformGoal> &existing, const Instant &now)
{
    std::optional<qint64> routineId = draft.routineId;
    // Set only for a routine made in this call, so the clean-up below cannot delete one the user
    // chose from the list.
    std::optional<qint64> created;
    if (draft.createRoutine) {
        const auto routine = routines.create(Routine({.title = draft.name,
                                                      .createdAt = now,
                                                      .isArchived = false,
                                                      .scheduledWeekdays = {1, 2, 3, 4, 5, 6, 7},
                                                      .platformIds = {draft.platformId},
                                                      .completionMode = RoutineCompletionMode::repetitions,
                                                      .completionTarget = 1,
                                                      .completionTargetHistory = {}}));
        // Nothing has been stored at this point, so there is nothing to take back.
        if (const auto failure = failureText(routine))
            return failure;
        created = routine.value().id();
        routineId = created;
    }
    // An edit replaces the whole goal, so the id, the manual progress with its period start and
    // the creation time are carried over from `existing`. A new goal starts with no id, a manual
    // progress of 0 and `now` as its creation time.
    const CreatorPlatformGoal goal({.id = existing ? existing->id() : std::nullopt,
                                    .platformId = draft.platformId,
                                    .name = draft.name,
                                    .period = draft.period,
                                    .targetCount = draft.targetCount,
                                    .manualProgress = existing ? existing->manualProgress() : 0,
                                    .manualProgressPeriodStart = existing ? existing->manualProgressPeriodStart() : std::nullopt,
                                    .routineId = routineId,
                                    .createdAt = existing ? existing->createdAt() : now,
                                    .updatedAt = now});
    const std::optional<QString> failure =
        existing ? failureText(creator.updatePlatformGoal(goal)) : failureText(creator.createPlatformGoal(goal));
    // The routine was made only for this goal; without the goal it would be left behind.
    if (failure && created)
        routines.deleteRoutine(*created);
    // The message is that of the goal, also when a routine has just been taken away again.
    return failure;
}

void openPlatformGoalEditor(QWidget *context, const ProviderContainer &container, std::vector<CreatorPlatform> platforms,
                            std::vector<Routine> routines, const std::optional<CreatorPlatformGoal> &existing)
{
    const QPointer<QWidget> from(context);
    // The container is captured by reference, while `existing` is copied because the caller's goal
    // may be gone when the editor answers.
    showPlatformGoalEditor(context, std::move(platforms), std::move(routines), existing,
                           [from, &container, existing](std::optional<PlatformGoalDraft> draft) {
                               // No draft means the editor was cancelled. If the widget has gone,
                               // even a finished draft is not stored.
                               if (!draft || !from)
                                   return;
                               showFailure(from, storePlatformGoalDraft(*container.read(creatorCommandsProvider),
                                                                        *container.read(routineCommandsProvider), *draft,
                                                                        existing, Instant::now()));
                           });
}

// `step` is added as given, 1 or -1 from the goal row's buttons. A goal without an id is passed
// over.
void changePlatformGoalManualProgress(QWidget *context, const ProviderContainer &container,
                                      const CreatorPlatformGoalProgress &progress, qint64 step)
{
    if (const std::optional<qint64> id = progress.goal().id())
        showFailure(context, failureText(container.read(creatorCommandsProvider)->adjustPlatformGoalManualProgress(step, *id)));
}

void deletePlatformGoal(QWidget *context, const ProviderContainer &container, const CreatorPlatformGoal &goal)
{
    if (!goal.id())
        return;
    const QPointer<QWidget> from(context);
    // Only the id is kept for the callback, since `goal` is a reference that need not last until
    // the user answers.
    const qint64 id = *goal.id();
    showTaskConfirmation(context,
                         {.name = u"creator-goal-confirm"_s,
                          .title = u"Hedef silinsin mi?"_s,
                          .text = u"“"_s + goal.name() + u"” hedefi silinecek. Bağlı rutin korunur."_s,
                          .confirmText = u"Sil"_s},
                         [from, &container, id](bool yes) {
                             // The goal is deleted only while the widget that asked still exists.
                             if (yes && from)
                                 showFailure(from, failureText(container.read(creatorCommandsProvider)->deletePlatformGoal(id)));
                         });
}

} // namespace orvel
