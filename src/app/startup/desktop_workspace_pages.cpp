/*
 * Maps each workspace section to a factory that builds its page on request. A factory takes what
 * it needs from the section's context: the location to open at, the offered features, and the
 * routes for moving on to another section. Pages lead to one another through callbacks handed over
 * here. The factories and many of those callbacks hold the container by reference, so it must
 * outlive the registry and the pages built from it.
 */
#include "app/startup/desktop_workspace_pages.h"

#include "app/startup/focus_target_opening.h"
#include "features/budget/budget_page.h"
#include "features/calendar/calendar_page.h"
#include "features/categories/categories_page.h"
#include "features/creator/creation/content_creation_page.h"
#include "features/creator/collaborations/creator_collaborations_page.h"
#include "features/creator/inventory/device_inventory_page.h"
#include "features/creator/ideas/creator_idea_detail_page.h"
#include "features/focus/focus_page.h"
#include "features/notes/notes_workspace_page.h"
#include "features/routines/routines_page.h"
#include "features/settings/settings_page.h"
#include "features/tasks/page/tasks_page.h"
#include "features/timer/timer_history_page.h"
#include "features/timer/timer_record_editor.h"
#include "features/today/today_page.h"
#include "features/update/release_highlights_settings_row.h"
#include "features/update/update_settings_row.h"
#include "providers/store_providers.h"
#include "ui/workspace/desktop_workspace_routes.h"
#include "ui/workspace/workspace_calendar_navigation.h"

#include <QPointer>
#include <memory>

namespace orvel {

WorkspacePageRegistry desktopWorkspacePages(const ProviderContainer &container)
{
    WorkspacePageRegistry pages;
    // The page is made without a parent, here and in the factories below; whoever calls the
    // factory receives the pointer and has to place it.
    pages.add(WorkspaceSection::categories, [&container](const WorkspaceSectionPageContext &) -> QWidget * {
        return new CategoriesPage(container);
    });
    pages.add(WorkspaceSection::tasks, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // A section opened without a location passes no task id, so the page starts with no
        // particular task.
        return new TasksPage(container, context.location ? context.location->taskId : std::nullopt);
    });
    pages.add(WorkspaceSection::routines, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        return new RoutinesPage(container, context.features.creator,
                                context.location ? context.location->routineId : std::nullopt);
    });
    pages.add(WorkspaceSection::today, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // The context is copied into the callback, because the parameter is only a reference and
        // the callback runs long after this factory has returned.
        return new TodayPage(container, context.features.creator, [context](const CreatorContentIdea &idea) {
            // An idea without an id cannot be addressed, so choosing it does nothing.
            if (idea.id())
                showContentIdea(context, *idea.id());
        });
    });
    pages.add(WorkspaceSection::calendar, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // An event opens the section that owns it, when that section is offered.
        return new CalendarPage(container, [context](const CalendarEvent &event) {
            const DesktopWorkspaceLocation location = calendarLocationFor(event);
            // Checked when the event is chosen; an event whose section is not offered leaves the
            // calendar where it is.
            if (context.pages.isOffered(location.section, context.features))
                context.scope.routes.navigateTo(context.scope, location);
        });
    });
    pages.add(WorkspaceSection::focus, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // The page is what the targets open from, and it exists only once the opener is made.
        auto from = std::make_shared<QPointer<QWidget>>();
        // The callback shares the holder, not its present value, so it sees the page assigned
        // after construction. The holder does not own the page, so page and callback do not keep
        // each other alive.
        auto *page = new FocusPage(container, [from, &container, context](const FocusNavigationTarget &target) {
            // Empty until the assignment below and again once the page is destroyed; a target
            // chosen then is ignored.
            if (*from)
                openFocusTarget(*from, container, context, target);
        });
        *from = page;
        return page;
    });
    pages.add(WorkspaceSection::notes, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        NoteDocumentPageOptions options;
        // The result tells the notes page whether an idea was opened; both refusals below return
        // false before any page is made.
        options.openContentIdea = [&container, context](QWidget *from, qint64 ideaId) {
            if (!context.pages.isOffered(WorkspaceSection::contentProduction, context.features))
                return false;
            // Only the id comes from the note, so the idea is looked up at each opening and one
            // that can no longer be found is refused.
            const std::optional<CreatorContentIdea> idea =
                container.read(creatorProductionStageRepositoryProvider)->loadIdeaMetadata(ideaId);
            if (!idea)
                return false;
            openCreatorIdeaDetailPage(from, container, *idea);
            return true;
        };
        return new NotesWorkspacePage(container, std::move(options));
    });
    pages.add(WorkspaceSection::budget, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // The calendar's budget and subscription events leave their key and date as the location.
        return new BudgetPage(container, context.location ? context.location->budgetEventKey : std::nullopt,
                              context.location ? context.location->budgetDate : std::nullopt);
    });
    pages.add(WorkspaceSection::contentProduction, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        // Both routes receive the page at the time of the call, so no holder like the focus page's
        // is needed here.
        ContentCreationRoutes routes{
            .openIdea =
                [&container](QWidget *page, const CreatorContentIdea &idea, std::function<void()> closed) {
                    // The closed callback is handed on to the detail page, not called here.
                    openCreatorIdeaDetailPage(page, container, idea, std::move(closed));
                },
            .platformManualTime =
                [&container](QWidget *page, qint64 platformId) {
                    showCreatorPlatformManualTimerEditor(page, container, platformId);
                },
        };
        // The idea id of the location, when there is one, becomes the idea to highlight; otherwise
        // nothing is highlighted.
        return new ContentCreationPage(container, std::move(routes),
                                       {.highlightIdeaId = context.location ? context.location->ideaId : std::nullopt});
    });
    pages.add(WorkspaceSection::inventory, [&container](const WorkspaceSectionPageContext &context) -> QWidget * {
        return new DeviceInventoryPage(container,
                                       {.highlightDeviceId = context.location ? context.location->deviceId : std::nullopt});
    });
    pages.add(WorkspaceSection::collaborations, [&container](const WorkspaceSectionPageContext &) -> QWidget * {
        return new CreatorCollaborationsPage(container);
    });
    pages.add(WorkspaceSection::settings, [&container](const WorkspaceSectionPageContext &) -> QWidget * {
        return new SettingsPage(container, desktopSettingsFileDialogs(),
                                {.openTimerHistory = [&container](QWidget *at) { openTimerHistory(at, container); },
                                 .versionRows = [&container] {
                                     // Each call makes a fresh pair of rows without a parent, so
                                     // the caller has to take them over.
                                     return std::vector<QWidget *>{new UpdateSettingsRow(container),
                                                                   new ReleaseHighlightsSettingsRow(container)};
                                 }});
    });
    return pages;
}

} // namespace orvel
