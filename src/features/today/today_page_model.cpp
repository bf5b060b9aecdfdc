/*
 * Turns the provider values the today page watches into the data its cards draw.
 * buildTodayPageModel comes first: it gathers the overview, the first error and the loading flags,
 * and its overview then feeds buildTodayPageFocusGroups. buildTodayTrackedEntries takes the
 * displayed timer as a separate argument and lays its session over the snapshot's entries before
 * they are summed up. Nothing is kept between calls, and a value that has not arrived counts as an
 * empty list or map.
 */
#include "features/today/today_page_model.h"

#include "core/errors/errors.h"
#include "domain/services/live_entry_overlays.h"
#include "domain/services/today_focus_groups_builder.h"
#include "domain/services/today_focus_time_builder.h"
#include "domain/services/today_overview_builder.h"

namespace orvel {
namespace {

// Fallbacks for values that have not arrived. At namespace scope they outlive each call below, so
// an input that refers to one cannot dangle as it could with a temporary.
const std::vector<Task> kTodayNoTasks;
const std::vector<Routine> kTodayNoRoutines;
const std::vector<Category> kTodayNoCategories;
const std::map<qint64, qint64> kTodayNoCounts;
const std::vector<CreatorContentIdea> kTodayNoIdeas;
const std::vector<CreatorPlatform> kTodayNoPlatforms;

// Null both while the creator workspace is off and while it has no value yet, so callers need a
// single test for the two cases.
const CreatorWorkspace *todayWorkspaceOf(const TodayPageSources &sources)
{
    return sources.creatorEnabled ? sources.creator.value() : nullptr;
}

// The array order decides which failure wins: if routines and snapshot have both failed, the text
// of the routines' error is returned. With the creator workspace off its slot holds a null
// exception_ptr, which the loop passes over.
std::optional<QString> todayFirstError(const TodayPageSources &sources)
{
    const std::exception_ptr errors[] = {
        sources.tasks.error(),
        sources.routines.error(),
        sources.focusTask.error(),
        sources.categories.error(),
        sources.completionCounts.error(),
        sources.routineSeconds.error(),
        sources.snapshot.error(),
        sources.creatorEnabled ? sources.creator.error() : std::exception_ptr(),
    };
    for (const std::exception_ptr &error : errors) {
        if (error)
            return describeError(error);
    }
    return std::nullopt;
}

} // namespace

TodayPageModel buildTodayPageModel(const TodayPageSources &sources, const Instant &now)
{
    const CreatorWorkspace *workspace = todayWorkspaceOf(sources);
    // Two kinds of absence meet here: the pointer is null before the value arrives, and the
    // optional behind it is empty when no focus task is set. Both end as a null currentFocus.
    const std::optional<Task> *focus = sources.focusTask.value();
    TodayOverview overview = buildTodayOverview({
        .currentFocus = focus && *focus ? &**focus : nullptr,
        .ideas = workspace ? workspace->ideas() : kTodayNoIdeas,
        .now = now,
        .todayCompletionCounts = sources.completionCounts.valueOr(kTodayNoCounts),
        .todayDurationSeconds = sources.routineSeconds.valueOr(kTodayNoCounts),
        .routines = sources.routines.valueOr(kTodayNoRoutines),
        .tasks = sources.tasks.valueOr(kTodayNoTasks),
    });
    // A workspace that is off stays loading for good, so without the flag test the focus, ideas
    // and tracked cards would show their progress bars forever.
    const bool creatorLoading = sources.creatorEnabled && sources.creator.isLoading();
    // A card waits for every source named in its flag. Tasks still loading, for example, set
    // focus, tasks and tracked, but leave routines and ideas alone.
    const TodayLoadingFlags loading{
        .focus = sources.focusTask.isLoading() || sources.tasks.isLoading() || sources.categories.isLoading()
                 || creatorLoading,
        .routines = sources.routines.isLoading() || sources.completionCounts.isLoading()
                    || sources.routineSeconds.isLoading(),
        .tasks = sources.tasks.isLoading(),
        .ideas = creatorLoading,
        .tracked = sources.snapshot.isLoading() || sources.tasks.isLoading() || sources.routines.isLoading()
                   || sources.categories.isLoading() || creatorLoading,
    };
    return {
        .overview = std::move(overview),
        .firstError = todayFirstError(sources),
        .loading = loading,
    };
}

std::vector<TodayFocusGroup> buildTodayPageFocusGroups(const TodayOverview &overview, const TodayPageSources &sources)
{
    const CreatorWorkspace *workspace = todayWorkspaceOf(sources);
    return buildTodayFocusGroups(overview.openTasks(), sources.categories.valueOr(kTodayNoCategories),
                                 workspace ? workspace->platforms() : kTodayNoPlatforms);
}

std::vector<TodayFocusTime> buildTodayTrackedEntries(const TodayPageSources &sources, const TaskIndex &tasks,
                                                     const FocusTimerSnapshot &displayed, const Instant &now)
{
    const FocusTimeSnapshot *snapshot = sources.snapshot.value();
    // Without a snapshot there are no entries to lay the live session over, so the result is empty
    // even while a timer runs.
    if (!snapshot)
        return {};
    const CreatorWorkspace *workspace = todayWorkspaceOf(sources);
    // Declared out here because the builder gets a pointer to it, which must stay valid until
    // buildTodayFocusTimeEntries returns. It is a separate workspace, so the watched one is left
    // as it was.
    std::optional<CreatorWorkspace> liveWorkspace;
    if (workspace)
        liveWorkspace = creatorWorkspaceWithLiveTimer(*workspace, displayed);
    const std::vector<TimeEntry> taskEntries = taskEntriesWithLiveTimer(snapshot->todayTaskEntries(), displayed);
    const std::vector<RoutineTimeEntry> routineEntries =
        routineEntriesWithLiveTimer(snapshot->todayRoutineEntries(), displayed);
    const std::vector<CategoryTimeEntry> categoryEntries =
        categoryEntriesWithLiveTimer(snapshot->todayCategoryEntries(), displayed);
    return buildTodayFocusTimeEntries({
        .tasks = sources.tasks.valueOr(kTodayNoTasks),
        .routines = sources.routines.valueOr(kTodayNoRoutines),
        .categories = sources.categories.valueOr(kTodayNoCategories),
        .taskEntries = taskEntries,
        .routineEntries = routineEntries,
        .categoryEntries = categoryEntries,
        .creatorWorkspace = liveWorkspace ? &*liveWorkspace : nullptr,
        .now = now,
        .taskIndex = &tasks,
    });
}

// A running timer on task 7 gives 7 for the task kind and nothing for another kind. A timer that
// is not running gives nothing, even if it still holds a target.
std::optional<qint64> todayRunningTargetId(const FocusTimerSnapshot &timer, TimerTargetType kind)
{
    return timer.isRunning() && timer.targetType() == kind ? timer.targetId() : std::nullopt;
}

} // namespace orvel
