/*
 * Translates a target into a description of what to open, without opening anything itself. Tasks,
 * routines and categories resolve whatever the creator switch says; ideas, creator tasks and
 * platforms give the default result, whose action is none, while it is off.
 */
#include "ui/workspace/workspace_focus_navigation.h"

#include "ui/workspace/workspace_route_keys.h"

namespace orvel {

FocusNavigation focusNavigationFor(const FocusNavigationTarget &target, bool creatorEnabled)
{
    switch (target.kind) {
    case FocusNavigationTargetKind::task:
        return {.action = FocusNavigationAction::openTask, .id = target.id, .routeKey = taskRouteKey(target.id)};
    case FocusNavigationTargetKind::routine:
        return {.action = FocusNavigationAction::showLocation,
                .location = DesktopWorkspaceLocation{.section = WorkspaceSection::routines, .routineId = target.id}};
    case FocusNavigationTargetKind::category:
        return {.action = FocusNavigationAction::openCategoryTime,
                .id = target.id,
                .routeKey = categoryTimeRouteKey(target.id)};
    case FocusNavigationTargetKind::contentIdea:
    case FocusNavigationTargetKind::creatorTask: {
        // A creator task leads to the idea it belongs to, not to itself: with id 12 and ideaId 7
        // this opens idea 7, and without an ideaId nothing opens.
        const auto ideaId =
            target.kind == FocusNavigationTargetKind::creatorTask ? target.ideaId : std::optional(target.id);
        if (!ideaId || !creatorEnabled)
            return {};
        return {.action = FocusNavigationAction::openIdea, .id = *ideaId, .routeKey = creatorIdeaRouteKey(*ideaId)};
    }
    case FocusNavigationTargetKind::platform:
        break;
    }
    // Reached for a platform, which opens the section as a whole because its id is not carried
    // along.
    if (!creatorEnabled)
        return {};
    return {.action = FocusNavigationAction::showLocation,
            .location = DesktopWorkspaceLocation{.section = WorkspaceSection::contentProduction}};
}

} // namespace orvel
