/*
 * Maps the entity types a sync run touched to the read-model providers that must be rebuilt. The
 * set is first screened: an empty one or one with an unlisted type takes the broad route through
 * invalidatePersistedDataViews and ends there. Otherwise it is wrapped in a Touched and checked
 * against a series of independent rows, so one type can trigger several. A new entity type needs
 * an entry in the list of known types as well as its rows; without the entry the broad route is
 * taken.
 */
#include "providers/synced_view_invalidator.h"

#include "providers/persisted_data_view_invalidator.h"
#include "providers/read_models/budget_read_model_providers.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"

#include <array>
#include <initializer_list>

namespace orvel {

namespace {

// The types whose views have rules of their own below.
constexpr std::array<const char16_t *, 34> kKnownTypes{
    u"categories", u"tasks", u"routines", u"routine_completion_tokens", u"time_entries", u"routine_time_entries",
    u"category_time_entries", u"platform_time_entries", u"budget_entries", u"budget_categories",
    u"budget_subscriptions", u"focus_weekly_goals", u"task_recurrence_series", u"task_recurrence_overrides",
    u"task_recurrence_completion_tokens", u"tags", u"task_tag_links", u"task_saved_filters", u"task_saved_searches",
    u"creator_device_categories", u"creator_devices", u"creator_platforms", u"creator_platform_goals",
    u"creator_platform_goal_progress_events", u"creator_content_ideas", u"creator_idea_tasks",
    u"creator_time_entries", u"creator_platform_devices", u"creator_platform_ideas", u"creator_device_ideas",
    u"creator_collaboration_statuses", u"creator_collaborations", u"creator_collaboration_ideas",
    u"creator_collaboration_devices"};

// A linear scan that compares through a view, so no QString is built for the listed names.
bool isKnown(const QString &type)
{
    for (const char16_t *known : kKnownTypes)
        if (type == QStringView(known))
            return true;
    return false;
}

class Touched {
public:
    // Keeps a reference, not a copy, so the set must outlive this object; the caller's parameter
    // does, as the object is local to that call.
    explicit Touched(const QSet<QString> &types) : _types(types) {}

    bool any(std::initializer_list<const char16_t *> names) const
    {
        // The set is keyed by QString, so each literal is converted before the lookup; the first
        // hit ends the search.
        for (const char16_t *name : names)
            if (_types.contains(QString::fromUtf16(name)))
                return true;
        return false;
    }
    bool recurrence() const
    {
        return any({u"task_recurrence_series", u"task_recurrence_overrides", u"task_recurrence_completion_tokens"});
    }
    bool tags() const { return any({u"tags", u"task_tag_links"}); }
    bool creator() const
    {
        // This type belongs to the creator views but lacks their prefix, so the loop below would
        // miss it.
        if (any({u"platform_time_entries"}))
            return true;
        // The prefix covers the listed creator types without naming them; an unlisted one never
        // gets here, because the screening has already sent it down the broad route.
        for (const QString &type : _types)
            if (type.startsWith(QStringLiteral("creator_")))
                return true;
        return false;
    }

private:
    const QSet<QString> &_types;
};

} // namespace

void invalidateSyncedViews(const ProviderRef &ref, const QSet<QString> &touchedEntityTypes)
{
    // Empty means that the run did not say what it touched, not that nothing changed, so
    // everything is refreshed.
    if (touchedEntityTypes.isEmpty()) {
        invalidatePersistedDataViews(ref);
        return;
    }
    // The whole set is screened before any row runs, so the broad refresh replaces the selective
    // one and never follows half of it.
    for (const QString &type : touchedEntityTypes)
        if (!isKnown(type)) {
            invalidatePersistedDataViews(ref);
            return;
        }

    // The rows are separate ifs, not alternatives. For example, time_entries alone refreshes the
    // task time totals, the weekly plan, the timer history and the focus snapshot, but not the
    // calendar.
    const Touched t(touchedEntityTypes);
    // A provider named in several matching rows is invalidated once per row, in the rows' order.
    if (t.any({u"categories"}))
        ref.invalidate(categoriesProvider, allCategoriesProvider, categoryUsageCountsProvider);
    if (t.any({u"tasks"}))
        ref.invalidate(categoryUsageCountsProvider, workspaceTasksProvider, routineTasksProvider,
                       taskWorkspaceViewProvider, taskTreeProvider, archivedTaskPageProvider, archivedTaskCountProvider,
                       taskByIdProvider, focusTaskProvider, chainStatsProvider);
    // Recurrence changes reach task lists as well as the series, but leave the task tree and
    // routine tasks alone.
    if (t.recurrence())
        ref.invalidate(taskRecurrenceSeriesProvider, taskRecurrenceSeriesByIdProvider, workspaceTasksProvider,
                       taskWorkspaceViewProvider, archivedTaskPageProvider, archivedTaskCountProvider, taskByIdProvider,
                       focusTaskProvider, chainStatsProvider);
    if (t.tags())
        ref.invalidate(taskTagsProvider, taskTagsForTaskProvider, workspaceTasksProvider, taskWorkspaceViewProvider);
    // Routines feed task views too; unlike the tasks row, this one leaves the archived task page
    // and count as they are.
    if (t.any({u"routines"}))
        ref.invalidate(categoryUsageCountsProvider, routinesProvider, routineTasksProvider, workspaceTasksProvider,
                       taskWorkspaceViewProvider, taskTreeProvider, taskByIdProvider, focusTaskProvider,
                       chainStatsProvider);
    // Completion tokens alone refresh these figures without reloading the routine list; a changed
    // routine triggers both rows.
    if (t.any({u"routine_completion_tokens", u"routines"}))
        ref.invalidate(routineLastCompletionDatesProvider, routineTodayCompletionCountsProvider,
                       routineCompletionCountsProvider);
    if (t.any({u"time_entries"}))
        ref.invalidate(taskTimeTotalsProvider, taskDetailTimeEntriesProvider, taskDetailTotalSecondsProvider,
                       chainStatsProvider);
    if (t.any({u"routine_time_entries"}))
        ref.invalidate(routineHeatmapTimeEntriesProvider, routineTodayDurationSecondsProvider);
    if (t.any({u"category_time_entries"}))
        ref.invalidate(categoryTimeEntryHistoryProvider);
    if (t.any({u"budget_entries"}))
        ref.invalidate(budgetEntriesProvider, budgetAllTimeTotalsProvider, budgetCategorySpendingProvider,
                       budgetCategoryIncomeProvider);
    // Spending and income per category depend on entries and categories alike, so both rows name
    // them.
    if (t.any({u"budget_categories"}))
        ref.invalidate(budgetCategoriesProvider, budgetCategorySpendingProvider, budgetCategoryIncomeProvider);
    if (t.any({u"budget_subscriptions"}))
        ref.invalidate(budgetSubscriptionsProvider);
    // Goals are combined with tracked time here, so time entry types count as well as the goals
    // themselves.
    if (t.any({u"focus_weekly_goals", u"tasks", u"routines", u"time_entries", u"routine_time_entries",
               u"category_time_entries", u"creator_time_entries"}))
        ref.invalidate(focusWeeklyPlanProvider);
    if (t.creator())
        invalidateCreatorDataViews(ref);
    if (t.any({u"tasks", u"routines", u"time_entries", u"routine_time_entries", u"category_time_entries",
               u"creator_platforms", u"creator_content_ideas", u"creator_idea_tasks", u"creator_time_entries",
               u"platform_time_entries", u"categories"}))
        ref.invalidate(timerHistoryProvider, timerHistoryOverlapsProvider);
    // The types of the history row without the time entries: recording more time does not change
    // which targets can be chosen.
    if (t.any({u"tasks", u"routines", u"creator_platforms", u"creator_content_ideas", u"creator_idea_tasks",
               u"categories"}))
        ref.invalidate(timerRecordTargetsProvider);
    if (t.any({u"tasks", u"routines", u"routine_completion_tokens", u"time_entries", u"routine_time_entries",
               u"category_time_entries", u"categories"})
        || t.recurrence() || t.creator())
        ref.invalidate(focusTimeSnapshotProvider, focusDerivedDataProvider);
    // Time entries of tasks, routines and categories are left out, while platform_time_entries
    // still gets here through creator().
    if (t.any({u"tasks", u"routines", u"routine_completion_tokens", u"budget_entries", u"budget_subscriptions"})
        || t.recurrence() || t.tags() || t.creator())
        ref.invalidate(calendarEventsProvider);
}

} // namespace orvel
