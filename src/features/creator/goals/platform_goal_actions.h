#pragma once

#include "core/utils/instant.h"
#include "domain/models/creator/creator_platform_goal.h"
#include "domain/models/creator/creator_platform_goal_progress.h"
#include "features/creator/goals/platform_goal_editor.h"

#include <optional>

class QWidget;

namespace orvel {

class CreatorCommands;
class ProviderContainer;
class RoutineCommands;

// Stores the editor's draft as a new goal, or over `existing`: with the create flag first a
// routine of the goal's name on every weekday and the goal's platform, which the goal then
// links. The two are one step: a goal that cannot be stored takes the routine made for it
// away again. Gives the failure's message, none when stored.
std::optional<QString> storePlatformGoalDraft(CreatorCommands &creator, RoutineCommands &routines,
                                              const PlatformGoalDraft &draft,
                                              const std::optional<CreatorPlatformGoal> &existing, const Instant &now);

// What the goals section's buttons do; each reports its failure in the snack bar of
// `context`'s window and never fails to its caller.
void openPlatformGoalEditor(QWidget *context, const ProviderContainer &container, std::vector<CreatorPlatform> platforms,
                            std::vector<Routine> routines, const std::optional<CreatorPlatformGoal> &existing);
void changePlatformGoalManualProgress(QWidget *context, const ProviderContainer &container,
                                      const CreatorPlatformGoalProgress &progress, qint64 step);
void deletePlatformGoal(QWidget *context, const ProviderContainer &container, const CreatorPlatformGoal &goal);

} // namespace orvel
