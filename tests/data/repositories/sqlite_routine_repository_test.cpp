/*
 * Exercises the routine repository on a SQLite test database: what it stores, what it lists and
 * which writes it refuses. The fixture's two repositories that need a clock share one settable
 * time, and the time entry repository joins them on the same database. Routines go in through the
 * repository, while platforms, time records and timers are planted directly as rows. Results are
 * then read back through the repository where its view matters, or with plain SQL where a read
 * could hide what the tables hold. Tests that depend on a day move the clock before the write,
 * since the write takes its date from it.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "data/repositories/sqlite_routine_time_entry_repository.h"
#include "data/repositories/sqlite_task_repository.h"

#include "core/utils/date_key.h"

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::newTask;

// Compared as a whole with the error text, so any change of wording in the repository breaks the
// timer test.
const QString kTimerMessage = u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s;

// The database is declared before the repositories that are built from it, and members are
// initialised in declaration order. Each clock lambda reads the current value of now when it is
// called, so assigning now inside a test moves the time for both repositories at once.
class RoutineStoreTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, const SqlRow &row)
    {
        // Goes past the repositories, which lets a test plant rows without their checks. The
        // result is used as the id of the new row.
        return db.database().exclusive([&](SqlConnection &c) { return c.insert(table, row); });
    }
    qint64 platform(const QString &name, std::optional<qint64> priority = std::nullopt)
    {
        SqlRow row{{u"name"_s, name}, {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}};
        // Without a priority the column is left out of the row altogether, so the schema default
        // applies; the attribution test expects 3 for such a platform.
        if (priority)
            row.set(u"priority"_s, *priority);
        return insert(u"creator_platforms"_s, row);
    }
    // Builds an unsaved routine without an id. Its creation time defaults to 1 March, four days
    // before the fixture's clock, so a test can tell a date taken from the routine from one taken
    // from the clock.
    Routine draft(const QString &title, RoutineFields fields = {})
    {
        fields.title = title;
        // A default-constructed Instant stands for "not given"; a creation time set by the test is
        // kept.
        if (fields.createdAt == Instant())
            fields.createdAt = Instant::local(2024, 3, 1, 8, 30);
        return Routine(std::move(fields));
    }
    // Looks the routine up through list(), so an archived one would not be found. A miss records a
    // failure without ending the test, and the caller goes on with a placeholder that has no id.
    Routine stored(qint64 id)
    {
        for (const Routine &routine : routines.list())
            if (routine.id() == id)
                return routine;
        ADD_FAILURE() << "routine " << id << " is not listed";
        return draft(u"missing"_s);
    }
    // A routine time record between two local times, stored as the timer stores it (UTC).
    qint64 timeEntry(qint64 routineId, const Instant &start, const Instant &end, qint64 seconds)
    {
        // The duration is stored as given and not worked out from the two times, so callers must
        // pass seconds that fit the span, such as 7200 for 23:00 to 01:00.
        return insert(u"routine_time_entries"_s, {{u"routine_id"_s, routineId},
                                                  {u"started_at"_s, start.toUtc().toIsoString()},
                                                  {u"ended_at"_s, end.toUtc().toIsoString()},
                                                  {u"duration_seconds"_s, seconds}});
    }
    // Turns each snapshot into text such as "2024-03-01 3", the effective day and the target. The
    // completion mode is not part of it.
    QStringList historyKeys(const Routine &routine)
    {
        QStringList keys;
        for (const auto &snapshot : routine.completionTargetHistory())
            keys << dateKey(snapshot.effectiveDate()) + u' ' + QString::number(snapshot.target());
        return keys;
    }

    testing::PlannerTestDatabase db;
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    SqliteRoutineRepository routines{db.database(), [this] { return now; }};
    SqliteRoutineTimeEntryRepository timeEntries{db.database()};
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
};

TEST_F(RoutineStoreTest, ListShowsLiveRoutinesOldestFirstWithTheirPlatformsOnce)
{
    const qint64 a = platform(u"YouTube"_s);
    const qint64 b = platform(u"Blog"_s);
    // Created first but dated a day after the next one, so the expected order can only come from
    // the creation time and not from the ids.
    const Routine later = routines.create(draft(u"Akşam"_s, {.createdAt = Instant::local(2024, 3, 2)}));
    // The links are passed as b, a, b: the read must sort them by id and the duplicate must be
    // dropped.
    const Routine earlier =
        routines.create(draft(u"Sabah"_s, {.createdAt = Instant::local(2024, 3, 1), .platformIds = {b, a, b}}));
    routines.create(draft(u"Eski"_s, {.isArchived = true}));

    const std::vector<Routine> listed = routines.list();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id(), earlier.id());
    EXPECT_EQ(listed[0].platformIds(), (std::vector<qint64>{a, b}));
    EXPECT_EQ(listed[1].id(), later.id());
    EXPECT_TRUE(listed[1].platformIds().empty());
    // Counts the link rows themselves, since a read that removes duplicates would hide a third
    // row.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM routine_platforms"_s), 2);
}

TEST_F(RoutineStoreTest, CreateDatesTheFirstSnapshotAtCreationAndKeepsAGivenHistory)
{
    const Routine plain = routines.create(draft(u"Kitap"_s, {.completionTarget = 3}));
    // The snapshot carries the routine's creation day, 1 March, although the clock stands at 5
    // March.
    EXPECT_EQ(historyKeys(plain), QStringList{u"2024-03-01 3"_s});
    EXPECT_EQ(stored(*plain.id()), plain);

    // Both snapshots lie before the default creation day and differ in mode. They must come back
    // as they are, with no snapshot of 1 March added.
    const std::vector<RoutineCompletionTargetSnapshot> given{
        {Instant::local(2024, 1, 1), RoutineCompletionMode::repetitions, 2},
        {Instant::local(2024, 2, 1), RoutineCompletionMode::duration, 600}};
    const Routine withHistory = routines.create(draft(u"Yürüyüş"_s, {.completionTargetHistory = given}));
    EXPECT_EQ(stored(*withHistory.id()).completionTargetHistory(), given);
}

TEST_F(RoutineStoreTest, TargetHistoryKeepsEachChangeFromItsDay)
{
    const Routine created = routines.create(draft(u"Su"_s, {.completionTarget = 2}));
    // A change of title alone, made on 5 March, must not open a new snapshot for that day.
    routines.update(stored(*created.id()).copyWith({.title = u"Su iç"_s}), stored(*created.id()));
    EXPECT_EQ(historyKeys(stored(*created.id())), QStringList{u"2024-03-01 2"_s});

    // Two changes on one day leave one snapshot of that day, with the last values.
    const auto updateTarget = [&](qint64 target) {
        // Reads the routine anew before each change, so every update starts from what the previous
        // one stored. The edited routine is built without a history, which leaves it to the
        // repository to carry on the stored one.
        const Routine current = stored(*created.id());
        routines.update(Routine({.id = current.id(), .title = current.title(), .createdAt = current.createdAt(),
                                 .completionTarget = target}),
                        current);
    };
    updateTarget(4);
    updateTarget(5);
    // The targets 4 and 5 were both set on 5 March, so only the 5 remains for that day, and the
    // snapshot of the creation day stays untouched.
    EXPECT_EQ(historyKeys(stored(*created.id())), (QStringList{u"2024-03-01 2"_s, u"2024-03-05 5"_s}));
    // The stored text holds them so too: the reader would hide a second snapshot of one day.
    EXPECT_EQ(db.count(u"SELECT json_array_length(completion_target_history) FROM routines WHERE id = ?"_s,
                       {*created.id()}),
              2);

    now = Instant::local(2024, 3, 9, 7, 0);
    updateTarget(6);
    const Routine changed = stored(*created.id());
    EXPECT_EQ(historyKeys(changed), (QStringList{u"2024-03-01 2"_s, u"2024-03-05 5"_s, u"2024-03-09 6"_s}));
    // 6 March lies between the snapshots of 5 and 9 March, so the earlier one still applies: 5,
    // not the current 6.
    EXPECT_EQ(changed.completionTargetFor(Instant::local(2024, 3, 6)).target(), 5);
    EXPECT_EQ(changed.title(), u"Su iç"_s);

    // A stale history in the caller's copy plays no part.
    routines.update(changed.copyWith({.completionTargetHistory = std::vector<RoutineCompletionTargetSnapshot>{}}),
                    changed);
    EXPECT_EQ(historyKeys(stored(*created.id())).size(), 3);
}

// Regression: the "Gün ve hedef ayarları" of a second window wrote its stale title and links
// back. An edit writes what it changed over the routine as stored now; a field both changed,
// each to its own value, refuses it.
TEST_F(RoutineStoreTest, AnEditOfAStaleCopyWritesOnlyTheFieldsItChanged)
{
    const qint64 video = platform(u"Video"_s);
    // Imitates an edit that sends the whole form: weekdays and target are new, while title,
    // category, links and mode are copied from the routine it was opened with. Those copies may be
    // stale, and they must count as unchanged.
    const auto scheduled = [](const Routine &r, std::vector<int> weekdays, qint64 target) {
        return Routine({.id = r.id(), .title = r.title(), .createdAt = r.createdAt(), .categoryId = r.categoryId(),
                        .scheduledWeekdays = std::move(weekdays), .platformIds = r.platformIds(),
                        .completionMode = r.completionMode(), .completionTarget = target});
    };
    // Both functions are applied to the same opened copy, elsewhere being saved first. A refused
    // case must leave the result of elsewhere as it was.
    struct Case {
        const char *name;
        std::function<Routine(const Routine &)> elsewhere;
        std::function<Routine(const Routine &)> here;
        bool refused;
    };
    // In the last case both sides set the same seven weekdays, so the target alone conflicts: 2
    // when opened, 4 stored meanwhile, 6 wanted here.
    const Case cases[] = {
        {"renamed elsewhere, days and target here", [](const Routine &r) { return r.copyWith({.title = u"Sabah koşusu"_s}); },
         [&](const Routine &r) { return scheduled(r, {1, 3, 5}, 3); }, false},
        {"platform linked elsewhere, days here",
         [&](const Routine &r) { return r.copyWith({.platformIds = std::vector<qint64>{video}}); },
         [&](const Routine &r) { return scheduled(r, {2, 4}, r.completionTarget()); }, false},
        {"target in both", [&](const Routine &r) { return scheduled(r, {1, 2, 3, 4, 5, 6, 7}, 4); },
         [&](const Routine &r) { return scheduled(r, {1, 2, 3, 4, 5, 6, 7}, 6); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own routine, read back after creation so that the base copy holds
        // what the database holds.
        const Routine opened = stored(*routines.create(draft(u"Koşu"_s, {.completionTarget = 2})).id());
        routines.update(c.elsewhere(opened), opened);
        const Routine first = stored(*opened.id());
        if (c.refused) {
            // The base still says target 2 while the row says 4, so the update is refused as a
            // whole and nothing of it may reach the row.
            EXPECT_EQ(errorMessageOf<StateError>([&] { routines.update(c.here(opened), opened); }),
                      u"Rutin başka yerde değişti. Güncel kaydı yeniden açın."_s);
            EXPECT_EQ(stored(*opened.id()), first);
            continue;
        }
        // The second argument is the copy the edit started from. Passing the newer row instead
        // would make the stale title or links look like deliberate changes.
        routines.update(c.here(opened), opened);
        const Routine saved = stored(*opened.id());
        // Applying the same edit to the newer row gives the wanted merge. In the first case that
        // is the title from elsewhere with weekdays 1, 3, 5 and target 3 from here.
        const Routine expected = c.here(first);
        EXPECT_EQ(saved.title(), expected.title());
        EXPECT_EQ(saved.platformIds(), expected.platformIds());
        EXPECT_EQ(saved.scheduledWeekdays(), expected.scheduledWeekdays());
        EXPECT_EQ(saved.completionTarget(), expected.completionTarget());
    }
}

TEST_F(RoutineStoreTest, ANewCategoryReachesEveryTaskOfTheRoutine)
{
    const qint64 home = db.insertCategory(u"Ev"_s);
    const qint64 work = db.insertCategory(u"İş"_s);
    const Routine routine = routines.create(draft(u"Temizlik"_s, {.categoryId = home}));
    const Instant day = Instant::local(2024, 3, 5);
    const Task open = tasks.create(newTask(u"Mutfak"_s, {.routineId = routine.id(), .routineDate = day}));
    const Task done = tasks.create(
        newTask(u"Banyo"_s, {.status = TaskStatus::completed, .routineId = routine.id(), .routineDate = day}));
    // Shares the old category but not the routine, so it shows that tasks are picked by routine
    // and not by category.
    const Task other = tasks.create(newTask(u"Başka"_s, {.categoryId = home}));

    // Unchanged category: no task is touched.
    now = Instant::local(2024, 3, 5, 15, 0);
    const Routine opened = stored(*routine.id());
    // The single row is the routine itself; carrying the category over to its two tasks would
    // write more.
    EXPECT_EQ(db.rowsWrittenBy([&] { routines.update(opened.copyWith({.title = u"Temizlik!"_s}), opened); }),
              1);

    now = Instant::local(2024, 3, 5, 16, 0);
    const Routine current = stored(*routine.id());
    routines.update(Routine({.id = current.id(), .title = current.title(), .createdAt = current.createdAt(),
                             .categoryId = work}),
                    current);
    // The completed task follows as well as the open one, and both are stamped with the time of
    // the routine's update, 16:00.
    for (const Task &task : {open, done}) {
        const Task after = *tasks.findById(*task.id());
        EXPECT_EQ(after.categoryId(), work);
        EXPECT_EQ(after.updatedAt(), now);
    }
    EXPECT_EQ(tasks.findById(*other.id())->categoryId(), home);
    EXPECT_EQ(stored(*routine.id()).categoryId(), work);
}

// Each completion adds a token row, and the day's aggregate row holds their number and the time of
// the newest. Both tables are read after each step, since an update that reaches just one of them
// would leave them apart.
TEST_F(RoutineStoreTest, CompletionTokensAndTheDayAggregateAgreeThroughCompleteReopenAndComplete)
{
    // Three platforms are linked so that a completion is seen to add one token and not one for
    // each link.
    const Routine routine = routines.create(draft(
        u"Yayın"_s, {.platformIds = {platform(u"A"_s), platform(u"B"_s), platform(u"C"_s)}, .completionTarget = 2}));
    const qint64 id = *routine.id();
    const Instant day = Instant::local(2024, 3, 5);
    // A day without an aggregate row reads as a count of 0 with an empty time.
    const auto aggregate = [&] {
        const auto rows = db.query(u"SELECT completion_count, completed_at FROM routine_completions "
                                   "WHERE routine_id = ? AND date = '2024-03-05'"_s,
                                   {id});
        return rows.empty() ? std::pair<qint64, QString>{0, {}}
                            : std::pair{rows.front().integer(u"completion_count"_s),
                                        rows.front().text(u"completed_at"_s)};
    };
    const auto tokens = [&] {
        return db.count(u"SELECT COUNT(*) FROM routine_completion_tokens WHERE routine_id = ? AND date = '2024-03-05'"_s,
                        {id});
    };

    now = Instant::local(2024, 3, 5, 9, 0);
    routines.incrementCompletion(id, day);
    // Kept because the aggregate must fall back to this time once the 10:00 completion is undone.
    const QString first = now.toUtc().toIsoString();
    now = Instant::local(2024, 3, 5, 10, 0);
    routines.incrementCompletion(id, day);
    EXPECT_EQ(aggregate(), (std::pair{qint64(2), now.toUtc().toIsoString()}));
    EXPECT_EQ(tokens(), 2);

    routines.decrementCompletion(id, day); // the reopen takes the newest token back
    // Lowering the count is not enough: completed_at must return from 10:00 to 09:00, the time of
    // the token that is left.
    EXPECT_EQ(aggregate(), (std::pair{qint64(1), first}));
    EXPECT_EQ(tokens(), 1);

    now = Instant::local(2024, 3, 5, 11, 0);
    routines.incrementCompletion(id, day);
    EXPECT_EQ(aggregate(), (std::pair{qint64(2), now.toUtc().toIsoString()}));
    EXPECT_EQ(tokens(), 2);
    EXPECT_EQ(routines.listTodayCompletionCounts(day), (std::map<qint64, qint64>{{id, 2}}));

    routines.decrementCompletion(id, day);
    routines.decrementCompletion(id, day);
    EXPECT_EQ(aggregate().first, 0); // no row for a day without tokens
    // On a day with no tokens the call is a silent no-op, so the count cannot drop below zero.
    EXPECT_EQ(db.rowsWrittenBy([&] { routines.decrementCompletion(id, day); }), 0);
    EXPECT_EQ(stored(id).platformIds().size(), 3u);
}

TEST_F(RoutineStoreTest, CompletionReadOutsCoverTheirDays)
{
    const qint64 a = *routines.create(draft(u"A"_s)).id();
    const qint64 b = *routines.create(draft(u"B"_s)).id();
    // Late in the evening on purpose: the range below ends at midnight of the 9th, and the
    // completion at 22:30 that day must still count.
    for (int day : {3, 4, 4, 9})
        routines.incrementCompletion(a, Instant::local(2024, 3, day, 22, 30));
    routines.incrementCompletion(b, Instant::local(2024, 2, 28));

    // Both ends belong to the range and are compared as days. The 3rd falls outside, the two
    // completions of the 4th add up, and the empty days from the 5th to the 8th have no entry.
    EXPECT_EQ(routines.listCompletionCountsBetween(a, Instant::local(2024, 3, 4), Instant::local(2024, 3, 9)),
              (std::map<QString, qint64>{{u"2024-03-04"_s, 2}, {u"2024-03-09"_s, 1}}));
    // The time of day is dropped: the completion at 22:30 comes back as the start of 9 March.
    EXPECT_EQ(routines.listLastCompletionDates(),
              (std::map<qint64, Instant>{{a, Instant::local(2024, 3, 9)}, {b, Instant::local(2024, 2, 28)}}));
    // Asking at 06:00 covers the whole day. Routine b has nothing on it and is left out, not
    // listed with 0.
    EXPECT_EQ(routines.listTodayCompletionCounts(Instant::local(2024, 3, 4, 6)), (std::map<qint64, qint64>{{a, 2}}));
    EXPECT_THROW(routines.incrementCompletion(9999, Instant::local(2024, 3, 4)), SqliteError);
}

TEST_F(RoutineStoreTest, RunningTimerOnTheRoutineOrItsTaskBlocksUpdateAndDelete)
{
    const Routine routine = routines.create(draft(u"Koşu"_s));
    const Task task = tasks.create(
        newTask(u"5 km"_s, {.routineId = routine.id(), .routineDate = Instant::local(2024, 3, 5)}));
    // The same checks run with the timer on the routine and then on its task, because either one
    // must block both writes.
    for (const auto &[type, target] : {std::pair{u"routine"_s, *routine.id()}, std::pair{u"task"_s, *task.id()}}) {
        SCOPED_TRACE(type.toStdString());
        db.startTimerOn(type, target);
        EXPECT_EQ(errorMessageOf<StateError>([&] { routines.update(routine.copyWith({.title = u"x"_s}), routine); }),
                  kTimerMessage);
        EXPECT_EQ(errorMessageOf<StateError>([&] { routines.deleteRoutine(*routine.id()); }), kTimerMessage);
        // Clears the timer so the second round starts with one timer only, and so the deletion
        // after the loop can succeed.
        db.execute(u"DELETE FROM active_timer"_s);
    }
    EXPECT_EQ(stored(*routine.id()).title(), u"Koşu"_s);

    // Gives the routine a token, a day aggregate and a time record besides its task, so the zero
    // counts below show that the deletion takes these dependent rows along.
    routines.incrementCompletion(*routine.id(), Instant::local(2024, 3, 5));
    timeEntry(*routine.id(), Instant::local(2024, 3, 5, 8), Instant::local(2024, 3, 5, 9), 3600);
    routines.deleteRoutine(*routine.id());
    for (const char *table : {"routines", "tasks", "routine_completion_tokens", "routine_completions",
                              "routine_time_entries", "routine_platforms"})
        EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM "_s + QString::fromLatin1(table)), 0) << table;
}

// Regression: an update without id or whose row another device deleted wrote nothing and
// still reported success.
TEST_F(RoutineStoreTest, UpdateOfAMissingRoutineFailsWhileDeleteStaysSilent)
{
    const Routine routine = routines.create(draft(u"Meditasyon"_s));
    routines.deleteRoutine(*routine.id());
    // The caller's copy and its base agree with each other, so nothing but the absent row can make
    // this fail.
    EXPECT_EQ(errorMessageOf<StateError>([&] { routines.update(routine.copyWith({.title = u"y"_s}), routine); }),
              u"Rutin bulunamadı."_s);
    // Drafts have no id, and the error is the same as for a deleted row.
    EXPECT_EQ(errorMessageOf<StateError>([&] { routines.update(draft(u"no id"_s), draft(u"no id"_s)); }),
              u"Rutin bulunamadı."_s);
    // Deleting a second time neither throws nor writes a row.
    EXPECT_EQ(db.rowsWrittenBy([&] { routines.deleteRoutine(*routine.id()); }), 0);
}

TEST_F(RoutineStoreTest, TodayDurationCountsTheSecondsOfEveryRecordThatOverlapsTheDay)
{
    const qint64 id = *routines.create(draft(u"Okuma"_s)).id();
    const qint64 other = *routines.create(draft(u"Yazma"_s)).id();
    // 23:00 to 01:00: half of it on each day.
    timeEntry(id, Instant::local(2024, 3, 4, 23), Instant::local(2024, 3, 5, 1), 7200);
    // Regression: a record that started more than 24 hours before midnight was not counted.
    timeEntry(id, Instant::local(2024, 3, 3, 20), Instant::local(2024, 3, 5, 2), 30 * 3600);
    timeEntry(other, Instant::local(2024, 3, 5, 12), Instant::local(2024, 3, 5, 12, 30), 1800);
    timeEntry(other, Instant::local(2024, 3, 6, 0), Instant::local(2024, 3, 6, 1), 3600); // the next day

    // The time of day plays no part; 18:00 stands for all of 5 March.
    const Instant day = Instant::local(2024, 3, 5, 18);
    // The first record gives its hour after midnight and the long one the two hours up to 02:00,
    // together 10800 seconds. The record of 6 March adds nothing to the other routine's 1800.
    EXPECT_EQ(routines.listTodayDurationSeconds(day), (std::map<qint64, qint64>{{id, 3600 + 2 * 3600}, {other, 1800}}));
    // On 4 March the first record gives the hour before midnight and the long one the full 24
    // hours, 90000 seconds in all. The other routine has no time that day and is absent.
    EXPECT_EQ(routines.listTodayDurationSeconds(Instant::local(2024, 3, 4)), (std::map<qint64, qint64>{{id, 3600 + 24 * 3600}}));
}

TEST_F(RoutineStoreTest, PlatformAttributionsComeOncePerPlatformInIdOrder)
{
    const qint64 a = platform(u"YouTube"_s, 5);
    const qint64 b = platform(u"Blog"_s);
    EXPECT_TRUE(routines.listPlatformAttributions({}).empty());
    // The repeated id gives one entry, the unknown 9999 is skipped without an error, and the
    // result follows the ids and not the order of the request.
    const std::vector<CreatorPlatformAttribution> attributions = routines.listPlatformAttributions({b, 9999, a, b});
    EXPECT_EQ(attributions, (std::vector<CreatorPlatformAttribution>{{a, u"YouTube"_s, 5, 0}, {b, u"Blog"_s, 3, 0}}));
}

// Regression: an id list was bound as one "IN (...)", so a selection larger than SQLite's
// variable limit failed.
TEST_F(RoutineStoreTest, PlatformAttributionsOfMoreIdsThanSQLiteBindsAtOnce)
{
    // A negative value makes sqlite3_limit report the limit without changing it, so the test fits
    // whatever limit the linked SQLite has.
    const int limit = db.database().read(
        [](SqlConnection &c) { return sqlite3_limit(c.nativeHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1); });
    const qint64 first = platform(u"İlk"_s);
    // The last id lies beyond every filler id, so the two fall into the first and the last chunk.
    db.execute(u"UPDATE sqlite_sequence SET seq = 100000000 WHERE name = 'creator_platforms'"_s);
    // With the sequence raised, the next id is 100000001, while the filler ids count up from
    // 1000000.
    const qint64 last = platform(u"Son"_s);
    // The highest id goes in first and the lowest last, so returning matches in the order asked
    // would fail the checks below.
    std::vector<qint64> ids{last};
    // Stops at limit + 5 ids; with the one added after the loop the request holds six more than
    // one statement can bind.
    for (qint64 id = 1000000; ids.size() < std::size_t(limit) + 5; ++id)
        ids.push_back(id);
    ids.push_back(first);
    const std::vector<CreatorPlatformAttribution> attributions = routines.listPlatformAttributions(ids);
    // The filler ids match no platform, so just the two real ones remain, in ascending order even
    // though they are found in different chunks.
    ASSERT_EQ(attributions.size(), 2u);
    EXPECT_EQ(attributions[0].platformId(), first);
    EXPECT_EQ(attributions[1].platformId(), last);
}

TEST_F(RoutineStoreTest, RoutineTimeEntriesOverlappingASpanNewestFirst)
{
    const qint64 id = *routines.create(draft(u"Koşu"_s)).id();
    // Starts on the evening before and reaches 30 minutes into the span, which is enough to be
    // listed.
    const qint64 before = timeEntry(id, Instant::local(2024, 3, 4, 22), Instant::local(2024, 3, 5, 0, 30), 9000);
    const qint64 inside = timeEntry(id, Instant::local(2024, 3, 5, 9), Instant::local(2024, 3, 5, 10), 3600);
    const qint64 sameStart = timeEntry(id, Instant::local(2024, 3, 5, 9), Instant::local(2024, 3, 5, 9, 30), 1800);
    timeEntry(id, Instant::local(2024, 3, 4, 20), Instant::local(2024, 3, 5, 0), 14400); // ends at the start
    timeEntry(id, Instant::local(2024, 3, 6, 0), Instant::local(2024, 3, 6, 1), 3600);   // starts at the end

    std::vector<qint64> listed;
    // The start of the span is included and its end is not: a record must end after the first
    // midnight and start before the second.
    for (const RoutineTimeEntry &entry : timeEntries.listBetween(Instant::local(2024, 3, 5), Instant::local(2024, 3, 6)))
        listed.push_back(*entry.id());
    // Two records start at 09:00, and the one inserted later comes first, so ties go by descending
    // id. The record from the previous evening starts earliest and comes last.
    EXPECT_EQ(listed, (std::vector<qint64>{sameStart, inside, before}));

    // Deleting twice shows that an entry already gone is no error.
    timeEntries.deleteEntry(inside);
    timeEntries.deleteEntry(inside);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM routine_time_entries WHERE id = ?"_s, {inside}), 0);
}

} // namespace
} // namespace orvel
