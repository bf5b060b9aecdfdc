/*
 * Checks which providers are refreshed when a sync run reports the types it touched. Each test
 * passes a set to invalidateSyncedViews and compares the recorded provider names, either with a
 * written list or with the result of the broader functions invalidatePersistedDataViews and
 * invalidateCreatorDataViews. A set of known types refreshes just their views, while an empty set
 * or an unknown type refreshes everything persisted.
 */
#include "providers/persisted_data_view_invalidator.h"
#include "providers/provider_database.h"
#include "providers/synced_view_invalidator.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::invalidationsOf;

// Records the names in the order of invalidation and keeps repeats, so comparing whole lists also
// fixes order and count.
QStringList syncedInvalidations(ProviderContainer &container, const QSet<QString> &touched)
{
    return invalidationsOf(container, [&] { invalidateSyncedViews(container.ref(), touched); });
}

// A known type may have no views at all: task_saved_filters gives an empty list. That must stay
// different from an unknown type, which refreshes everything.
TEST(SyncedViews, KnownTypesRefreshExactlyTheirViews)
{
    const struct {
        QSet<QString> touched;
        QStringList expected;
    } cases[] = {
        {{u"budget_entries"_s},
         {u"budgetEntriesProvider"_s, u"budgetAllTimeTotalsProvider"_s, u"budgetCategorySpendingProvider"_s,
          u"budgetCategoryIncomeProvider"_s, u"calendarEventsProvider"_s}},
        {{u"task_saved_filters"_s}, {}},
        {{u"task_saved_searches"_s, u"task_saved_filters"_s}, {}},
        {{u"category_time_entries"_s},
         {u"categoryTimeEntryHistoryProvider"_s, u"focusWeeklyPlanProvider"_s, u"timerHistoryProvider"_s,
          u"timerHistoryOverlapsProvider"_s, u"focusTimeSnapshotProvider"_s, u"focusDerivedDataProvider"_s}},
        {{u"task_tag_links"_s},
         {u"taskTagsProvider"_s, u"taskTagsForTaskProvider"_s, u"workspaceTasksProvider"_s,
          u"taskWorkspaceViewProvider"_s, u"calendarEventsProvider"_s}},
        {{u"budget_subscriptions"_s}, {u"budgetSubscriptionsProvider"_s, u"calendarEventsProvider"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringList(c.touched.begin(), c.touched.end()).join(u',').toStdString());
        ProviderContainer container;
        EXPECT_EQ(syncedInvalidations(container, c.touched), c.expected);
    }
}

TEST(SyncedViews, AnUnknownTypeOrAnEmptySetRefreshesEveryPersistedView)
{
    ProviderContainer container;
    // Taken from the function itself instead of a written list, so a view added there needs no
    // change here.
    const QStringList everything = invalidationsOf(container, [&] { invalidatePersistedDataViews(container.ref()); });
    // One unknown name is enough: tasks is known by itself, yet together with notes the whole set
    // falls back to everything.
    for (const QSet<QString> &touched :
         {QSet<QString>{}, QSet<QString>{u"note_documents"_s}, QSet<QString>{u"tasks"_s, u"notes"_s}}) {
        SCOPED_TRACE(QStringList(touched.begin(), touched.end()).join(u',').toStdString());
        EXPECT_EQ(syncedInvalidations(container, touched), everything);
    }
}

TEST(SyncedViews, AProviderOfSeveralMatchingRowsIsRefreshedOncePerRow)
{
    ProviderContainer container;
    const QStringList seen = syncedInvalidations(container, {u"tasks"_s, u"routines"_s});
    // Both types list this provider and the repeats are not merged, so it is seen twice. A
    // provider that only one of them lists is seen once.
    EXPECT_EQ(seen.count(u"workspaceTasksProvider"_s), 2);
    EXPECT_EQ(seen.count(u"categoryUsageCountsProvider"_s), 2);
    EXPECT_EQ(seen.count(u"focusWeeklyPlanProvider"_s), 1);
    EXPECT_EQ(seen.count(u"calendarEventsProvider"_s), 1);
    EXPECT_EQ(seen.count(u"routineCompletionCountsProvider"_s), 1);
    EXPECT_FALSE(seen.contains(u"budgetEntriesProvider"_s));
    EXPECT_FALSE(seen.contains(u"+notesDataRevisionProvider"_s)) << "the notes views are left alone";
}

TEST(SyncedViews, CreatorTypesRefreshTheCreatorViews)
{
    ProviderContainer container;
    const QStringList creator = invalidationsOf(container, [&] { invalidateCreatorDataViews(container.ref()); });
    const QStringList seen = syncedInvalidations(container, {u"creator_devices"_s});
    QStringList expected = creator;
    // The creator views come first and these three after them; the comparison depends on that
    // order.
    expected << u"focusTimeSnapshotProvider"_s << u"focusDerivedDataProvider"_s << u"calendarEventsProvider"_s;
    EXPECT_EQ(seen, expected);

    const QStringList platformTime = syncedInvalidations(container, {u"platform_time_entries"_s});
    // The first creator provider stands for the whole group here. The focus plan checked below is
    // refreshed by category_time_entries but not by platform time.
    EXPECT_TRUE(platformTime.contains(creator.first())) << "platform time entries are creator data";
    EXPECT_TRUE(platformTime.contains(u"timerHistoryProvider"_s));
    EXPECT_FALSE(platformTime.contains(u"focusWeeklyPlanProvider"_s));
}

} // namespace
} // namespace orvel
