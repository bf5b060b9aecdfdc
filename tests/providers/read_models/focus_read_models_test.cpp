/*
 * Follows recorded time and the weekly goal from the database to the views that watch them. The
 * tests write through the commands or straight into the tables, let the event loop deliver the
 * reloads and compare the newest value. The weekly plan runs on a clock set by the test, because
 * the current week and today are taken from it. Dates are built in local time, and only the check
 * of a week's length in hours depends on the zone.
 */
#include "providers/command_providers.h"
#include "providers/provider_database.h"
#include "providers/read_models/calendar_days.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/timer_history_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"

#include <QStringList>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::loaded;
using testing::ProviderDatabase;
using testing::waitUntil;

// A record written through the timer history command reaches the watched history, moves to
// the watched trash, and reloads the focus snapshot through the raised revision.
TEST(TimerHistoryReadModels, RecordsWrittenThroughTheCommandReachEveryWatchingView)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const qint64 task = *container.read(taskCommandsProvider)->createRoot(u"Rapor"_s).value().id();
    ASSERT_TRUE(waitUntil([&] { return container.read(creatorFeatureProvider); }));

    const TimerHistoryFilter firstPage{.limit = 101};
    QList<QStringList> history;
    QList<qint64> trashSizes;
    QList<qint64> recorded;
    const auto titles = [](const std::vector<TimerHistoryEntry> &entries) {
        QStringList list;
        for (const TimerHistoryEntry &entry : entries)
            list << entry.title();
        return list;
    };
    // The listeners skip states without a value, so the last element of each list is the newest
    // value delivered.
    const ProviderSubscription historyView = container.listen(timerHistoryProvider(firstPage), [&](const auto &value) {
        if (value.hasValue())
            history << titles(value.value());
    });
    const ProviderSubscription trashView = container.listen(timerTrashProvider(firstPage), [&](const auto &value) {
        if (value.hasValue())
            trashSizes << qint64(value.value().size());
    });
    const ProviderSubscription snapshotView = container.listen(focusTimeSnapshotProvider, [&](const auto &value) {
        if (value.hasValue())
            recorded << value.value().allTimeSeconds();
    });
    // Once each list has an element, taking its last one is valid for the rest of the test.
    ASSERT_TRUE(waitUntil([&] { return !history.isEmpty() && !trashSizes.isEmpty() && !recorded.isEmpty(); }));
    EXPECT_TRUE(history.back().isEmpty());
    EXPECT_EQ(recorded.back(), 0);

    const auto commands = container.read(timerHistoryCommandsProvider);
    const auto created = commands->create({.target = {.type = TimerRecordType::task, .id = task},
                                           .startedAt = Instant::local(2024, 3, 4, 9),
                                           .endedAt = Instant::local(2024, 3, 4, 10),
                                           .durationSeconds = 3600});
    ASSERT_TRUE(created.isSuccess());
    // The history and the snapshot load separately and may arrive in either order, so the wait
    // asks for both at once.
    ASSERT_TRUE(waitUntil([&] { return history.back() == QStringList{u"Rapor"_s} && recorded.back() == 3600; }));
    EXPECT_EQ(container.read(focusTimeSnapshotRevisionProvider), 1);

    // The overlap family hands the span to the store as it is and leaves out the record itself.
    const Instant from = Instant::local(2024, 3, 4, 9, 30);
    // The span from 09:30 to 10:30 shares half an hour with the record from 09:00 to 10:00. It
    // finds that record, and finds nothing once the record's own identity is left out.
    const Instant to = Instant::local(2024, 3, 4, 10, 30);
    EXPECT_EQ(loaded(container, timerHistoryOverlapsProvider({from, to, std::nullopt})).value().size(), 1u);
    EXPECT_TRUE(loaded(container, timerHistoryOverlapsProvider({from, to, created.value().identity()})).value().empty());
    const Instant end = Instant::local(2024, 3, 4, 10);
    EXPECT_TRUE(loaded(container, timerHistoryOverlapsProvider({end, end.addSeconds(3600), std::nullopt})).value().empty())
        << "a span that starts as the record ends does not overlap it";

    const auto trashed = commands->moveToTrash(created.value());
    ASSERT_TRUE(trashed.isSuccess()) << trashed.failure()->message.toStdString();
    ASSERT_TRUE(waitUntil([&] { return history.back().isEmpty() && trashSizes.back() == 1 && recorded.back() == 0; }));
    EXPECT_EQ(container.read(focusTimeSnapshotRevisionProvider), 2);
    EXPECT_EQ(container.read(timerHistoryCommandsProvider), commands) << "the command object is not rebuilt";

    // A record written elsewhere (the focus timer) shows once the revision alone rises.
    db.files.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                     "VALUES (?, '2024-03-05T09:00:00.000Z', '2024-03-05T09:10:00.000Z', 600)"_s,
                     {task});
    // The row was inserted past the commands, so nothing has told the views yet. The total then
    // goes from 0 to 600, because the record of 3,600 s lies in the trash and no longer counts.
    container.ref().bump(focusTimeSnapshotRevisionProvider);
    ASSERT_TRUE(waitUntil([&] { return recorded.back() == 600; }));
}

// The weekly goal store on a clock that a test sets; every other value comes from the
// container's own providers.
struct WeekFile {
    // The container's initializer uses the database, so this member must stay above it. The clock
    // captures `this` and reads `now` at each call: a test can move the time by assignment, but
    // the object must stay where it was created.
    testing::PlannerTestDatabase files;
    Instant now;
    ProviderContainer container{
        {appDatabaseBinding(files.database()),
         focusWeeklyGoalRepositoryProvider.bind(
             std::make_shared<SqliteFocusWeeklyGoalRepository>(files.database(), [this] { return now; }))}};
};

struct WeekCase {
    const char *name;
    Instant lastGoalWeek;                          // the Monday of the stored goal: target 3,600 s
    std::vector<std::pair<Instant, qint64>> spans; // local start and seconds, on the goal's category
    Instant now;
    int berlinHours; // of the week of the clock change, under Europe/Berlin
    Instant weekStart;
    qint64 weekSeconds;
    qint64 todaySeconds;
    // What the week before fell short of its target. In spring that is 3,600 - 1,800 = 1,800 s; in
    // autumn the plan is for the goal's own first week, so nothing is carried over.
    qint64 carriedTargetDebtSeconds;
};

// Each row has a span that a week of 7 x 24 = 168 hours would misplace in Berlin. Counted from
// Monday 25 March, 168 hours end at 01:00 on 1 April and would take in the ten minutes after
// midnight. Counted from Monday 21 October, they end at 23:00 on Sunday the 27th and would lose
// the span at 23:15. That autumn week holds 600 + 1,800 = 2,400 s, of which 1,800 s are today's.
const WeekCase kWeekCases[] = {
    // 31 March 2024 has 23 hours. The ten minutes after the next midnight belong to the new
    // week alone: the week of the change was 1,800 s short of its target.
    {"spring", Instant::local(2024, 3, 25),
     {{Instant::local(2024, 3, 26, 10), 1800}, {Instant::local(2024, 4, 1, 0, 10), 600}},
     Instant::local(2024, 4, 1, 0, 30), 167, Instant::local(2024, 4, 1), 600, 600, 1800},
    // 27 October 2024 has 25 hours; its last hour is still the week's and today's.
    {"autumn", Instant::local(2024, 10, 21),
     {{Instant::local(2024, 10, 21, 0, 10), 600}, {Instant::local(2024, 10, 27, 23, 15), 1800}},
     Instant::local(2024, 10, 27, 23, 50), 169, Instant::local(2024, 10, 21), 2400, 1800, 0},
};

// Counts hours that really pass between the two instants, not hours on the wall clock, so a week
// with a clock change gives 167 or 169 instead of 168.
qint64 hoursBetween(const Instant &from, const Instant &to)
{
    return (to.millisecondsSinceEpoch() - from.millisecondsSinceEpoch()) / 3'600'000;
}

TEST(FocusReadModels, TheWeeklyPlanOfAWeekWithAClockChangeCountsByCalendarDays)
{
    // In another zone the clocks may change on other dates or not at all. Only the check of the
    // hours is left out there; the plan's figures are still compared.
    const bool berlin = qEnvironmentVariable("TZ") == u"Europe/Berlin"_s;
    for (const WeekCase &c : kWeekCases) {
        SCOPED_TRACE(c.name);
        if (berlin) {
            ASSERT_EQ(hoursBetween(c.lastGoalWeek, addCalendarDays(c.lastGoalWeek, 7)), c.berlinHours)
                << "the week holds the clock change";
        }
        // Each case gets a database of its own, so the goal and the spans of one do not count in
        // the next.
        WeekFile week;
        week.now = c.now;
        const qint64 focus = week.files.insertCategory(u"Odak"_s);
        testing::CreatorTestData rows(week.files);
        // The goal is stored for its own week only. In spring the clock already stands in the week
        // after, so the plan has to take the category and the target from this older row.
        rows.insert(u"focus_weekly_goals"_s, FocusWeeklyGoal({.syncId = focusWeeklyGoalSyncId(c.lastGoalWeek),
                                                              .weekStart = c.lastGoalWeek,
                                                              .targetSeconds = 3600,
                                                              .categoryIds = {focus},
                                                              .createdAt = c.lastGoalWeek.toUtc(),
                                                              .updatedAt = c.lastGoalWeek.toUtc()})
                                                 .toDatabaseMap());
        for (const auto &[start, seconds] : c.spans) {
            // Times are stored in UTC while weeks and days are local. In Berlin the spring span at
            // 00:10 on 1 April is stored as 22:10 on 31 March, so its stored date alone would put
            // it in the wrong week.
            rows.insert(u"category_time_entries"_s, {{u"category_id"_s, focus},
                                                     {u"started_at"_s, start.toUtc().toIsoString()},
                                                     {u"ended_at"_s, start.addSeconds(seconds).toUtc().toIsoString()},
                                                     {u"duration_seconds"_s, seconds}});
        }
        ASSERT_TRUE(waitUntil([&] { return week.container.read(creatorFeatureProvider); }));

        const AsyncValue<FocusWeeklyPlan> plan = loaded(week.container, focusWeeklyPlanProvider);
        // Stops here if the load failed, since the checks below take the value.
        ASSERT_TRUE(plan.hasValue());
        EXPECT_EQ(plan.value().goal().weekStart(), c.weekStart);
        EXPECT_EQ(plan.value().goal().categoryIds(), std::vector<qint64>{focus}) << "the new week inherits the goal";
        EXPECT_EQ(plan.value().weekSeconds(), c.weekSeconds);
        EXPECT_EQ(plan.value().todaySeconds(), c.todaySeconds);
        EXPECT_EQ(plan.value().carriedTargetDebtSeconds(), c.carriedTargetDebtSeconds);
    }
}

// Saving through the command reloads the watched plan with the saved target.
TEST(FocusReadModels, ASavedGoalReachesTheWatchedPlan)
{
    WeekFile week;
    week.now = Instant::local(2024, 3, 20, 12);
    QList<qint64> targets;
    const ProviderSubscription watching = week.container.listen(focusWeeklyPlanProvider, [&](const auto &value) {
        if (value.hasValue())
            targets << value.value().goal().targetSeconds();
    });
    ASSERT_TRUE(waitUntil([&] { return !targets.isEmpty(); }));
    // The wait above guarantees a loaded plan to take the goal from. The command gets both the
    // edited copy and this goal as it was read.
    const FocusWeeklyGoal current = week.container.read(focusWeeklyPlanProvider).value().goal();
    ASSERT_TRUE(week.container.read(focusWeeklyGoalCommandsProvider)
                    ->saveCurrent(current.copyWith({.targetSeconds = 7200}), current, true)
                    .isSuccess());
    // Waits on the watching listener and not on the command's result: the save must make the plan
    // load again without the test asking for it.
    ASSERT_TRUE(waitUntil([&] { return targets.back() == 7200; }));
}

} // namespace
} // namespace orvel
