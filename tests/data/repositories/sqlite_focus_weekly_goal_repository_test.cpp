#include "data/planner_test_database.h"
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_focus_weekly_goal_repository.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Weeks of March 2024: Mondays 4, 11 and 18; "now" is Wednesday the 20th at noon.
const Instant kWeek1 = Instant::local(2024, 3, 4);
const Instant kWeek2 = Instant::local(2024, 3, 11);
const Instant kWeek3 = Instant::local(2024, 3, 18);

// The virtual machine steps of every statement the writer connection finishes while it is alive:
// they grow with the rows a statement visits, whether it keeps them or not.
class WriterSteps {
public:
    explicit WriterSteps(AppDatabase &database) : _database(database)
    {
        _database.exclusive([this](SqlConnection &db) {
            sqlite3_trace_v2(db.nativeHandle(), SQLITE_TRACE_PROFILE, &WriterSteps::onFinished, this);
        });
    }
    ~WriterSteps()
    {
        _database.exclusive([](SqlConnection &db) { sqlite3_trace_v2(db.nativeHandle(), 0, nullptr, nullptr); });
    }

    qint64 steps = 0;

private:
    static int onFinished(unsigned, void *context, void *statement, void *)
    {
        static_cast<WriterSteps *>(context)->steps +=
            sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        return 0;
    }

    AppDatabase &_database;
};

class WeeklyGoalStoreTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, const SqlRow &row) { return data.insert(table, row); }
    // A stored goal for the week of `weekStart`.
    void goal(const Instant &weekStart, FocusWeeklyGoalFields fields)
    {
        fields.syncId = focusWeeklyGoalSyncId(weekStart);
        fields.weekStart = weekStart;
        fields.createdAt = fields.updatedAt = weekStart.toUtc();
        insert(u"focus_weekly_goals"_s, FocusWeeklyGoal(std::move(fields)).toDatabaseMap());
    }
    // A category record from the local `start`, lasting `seconds`, with `stored` seconds.
    void track(qint64 categoryId, const Instant &start, qint64 seconds, std::optional<qint64> stored = std::nullopt)
    {
        insert(u"category_time_entries"_s, {{u"category_id"_s, categoryId},
                                            {u"started_at"_s, start.toUtc().toIsoString()},
                                            {u"ended_at"_s, start.addSeconds(seconds).toUtc().toIsoString()},
                                            {u"duration_seconds"_s, stored.value_or(seconds)}});
    }
    FocusWeeklyPlan load(const std::vector<qint64> &categories = {}, const std::vector<qint64> &platforms = {},
                         bool creator = true)
    {
        return store.loadCurrent(categories, platforms, creator);
    }
    qint64 rows(const QString &table) { return db.count(u"SELECT COUNT(*) FROM "_s + table); }

    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    Instant now = Instant::local(2024, 3, 20, 12);
    SqliteFocusWeeklyGoalRepository store{db.database(), [this] { return now; }};
};

TEST_F(WeeklyGoalStoreTest, TheFirstLoadCreatesAnEmptyGoalAndLaterWeeksInheritTheLatest)
{
    const FocusWeeklyPlan first = load({3, 1, 3}, {2});
    EXPECT_EQ(first.goal().weekStart(), kWeek3);
    EXPECT_EQ(first.goal().syncId(), u"focus-week:2024-03-18"_s);
    EXPECT_EQ(first.goal().targetSeconds(), 0);
    EXPECT_EQ(first.goal().limitSeconds(), 0);
    EXPECT_EQ(first.goal().categoryIds(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(first.goal().platformIds(), (std::vector<qint64>{2}));
    EXPECT_TRUE(first.goal().limitCategoryIds().empty());
    EXPECT_EQ(first.goal().createdAt(), now.toUtc());
    EXPECT_EQ(first.carriedTargetDebtSeconds(), 0);
    EXPECT_EQ(first.carriedLimitDebtSeconds(), 0);
    EXPECT_EQ(db.value(u"SELECT week_start FROM focus_weekly_goals"_s).toText(), u"2024-03-18"_s);

    store.saveCurrent(first.goal().copyWith({.targetSeconds = 7200, .limitSeconds = 3600}), first.goal(), true);
    EXPECT_EQ(load({9}).goal().targetSeconds(), 7200); // the week's row is kept, not made again
    EXPECT_EQ(rows(u"focus_weekly_goals"_s), 1);

    // Two weeks later: the new week copies the latest goal; the week between stays unstored.
    now = Instant::local(2024, 4, 3, 12);
    const FocusWeeklyPlan later = load({9}, {9});
    EXPECT_EQ(later.goal().weekStart(), Instant::local(2024, 4, 1));
    EXPECT_EQ(later.goal().syncId(), u"focus-week:2024-04-01"_s);
    EXPECT_EQ(later.goal().targetSeconds(), 7200);
    EXPECT_EQ(later.goal().limitCategoryIds(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(later.goal().categoryIds(), (std::vector<qint64>{1, 3}));
    // Two past weeks without time, each 7,200 s short of the target.
    EXPECT_EQ(later.carriedTargetDebtSeconds(), 14400);
    EXPECT_EQ(rows(u"focus_weekly_goals"_s), 2);
}

// Target 36,000 s every week; weeks of 25,200 and then 43,200 s leave a debt of 3,600 s,
// which a current week of 39,600 s repays. Limit 18,000 s over its own scope: weeks of
// 25,200 and 14,400 s there leave a limit debt of 3,600 s.
TEST_F(WeeklyGoalStoreTest, DebtsCarryFromWeekToWeekAsInTheWorkedExample)
{
    const qint64 focus = db.insertCategory(u"Odak"_s);
    const qint64 games = db.insertCategory(u"Oyun"_s);
    goal(kWeek1, {.targetSeconds = 36000, .limitSeconds = 18000, .categoryIds = {focus}, .limitCategoryIds = {games}});
    track(focus, kWeek1.addSeconds(8 * 3600), 25200);
    track(games, kWeek1.addSeconds(86400 + 8 * 3600), 25200);
    track(focus, kWeek2.addSeconds(8 * 3600), 43200);
    track(games, kWeek2.addSeconds(86400 + 8 * 3600), 14400);
    track(focus, kWeek3.addSeconds(8 * 3600), 39600);
    track(games, kWeek3.addSeconds(86400 + 8 * 3600), 16000);

    const FocusWeeklyPlan plan = load();
    EXPECT_EQ(plan.goal().weekStart(), kWeek3);
    EXPECT_EQ(plan.carriedTargetDebtSeconds(), 3600);
    EXPECT_EQ(plan.weekSeconds(), 39600);
    EXPECT_EQ(plan.repaidTargetDebtSeconds(), 3600);
    EXPECT_EQ(plan.remainingTargetDebtSeconds(), 0);
    EXPECT_EQ(plan.todaySeconds(), 0);
    EXPECT_EQ(plan.carriedLimitDebtSeconds(), 3600);
    EXPECT_EQ(plan.effectiveLimitSeconds(), 14400);
    EXPECT_EQ(plan.limitWeekSeconds(), 16000);
    EXPECT_EQ(plan.overLimitSeconds(), 1600);
    EXPECT_EQ(plan.underLimitSeconds(), 0);
    EXPECT_FALSE(plan.limitRangeStart());
    // Only the first week is stored; the second was measured with its settings.
    EXPECT_EQ(rows(u"focus_weekly_goals"_s), 2);
}

TEST_F(WeeklyGoalStoreTest, SavingKeepsToTheCurrentWeekAndStoresTheEffectiveScopes)
{
    goal(kWeek2, {.targetSeconds = 100});
    const FocusWeeklyGoal current = load({5}).goal();
    const FocusWeeklyGoal lastWeek =
        FocusWeeklyGoal::fromDatabaseMap(db.query(u"SELECT * FROM focus_weekly_goals WHERE week_start = '2024-03-11'"_s).front());
    const QStringList before = data.dump(u"focus_weekly_goals"_s);
    EXPECT_EQ(testing::errorMessageOf<ArgumentError>(
                  [&] { store.saveCurrent(lastWeek.copyWith({.targetSeconds = 500}), lastWeek, true); }),
              u"Yalnızca mevcut haftanın hedefi düzenlenebilir."_s);
    EXPECT_EQ(data.dump(u"focus_weekly_goals"_s), before);

    // Each edit is made on the goal as stored before it.
    const auto saved = [&](const FocusWeeklyGoalChanges &changes) {
        const FocusWeeklyGoal opened = load().goal();
        store.saveCurrent(opened.copyWith(changes), opened, true);
        return FocusWeeklyGoal::fromDatabaseMap(
            db.query(u"SELECT * FROM focus_weekly_goals WHERE week_start = '2024-03-18'"_s).front());
    };
    // With a limit but no limit scope of its own, the target's scope is stored as the limit's.
    FocusWeeklyGoal stored = saved({.targetSeconds = 40000000, .limitSeconds = 600, .categoryIds = {{4, 2, 4}},
                                    .platformIds = {{7}}, .limitCategoryIds = {{}}, .limitPlatformIds = {{}}});
    EXPECT_EQ(stored.targetSeconds(), 31536000);
    EXPECT_EQ(stored.categoryIds(), (std::vector<qint64>{2, 4}));
    EXPECT_EQ(stored.limitCategoryIds(), (std::vector<qint64>{2, 4}));
    EXPECT_EQ(stored.limitPlatformIds(), (std::vector<qint64>{7}));
    EXPECT_EQ(stored.updatedAt(), now.toUtc());
    EXPECT_EQ(stored.createdAt(), current.createdAt());
    // Without a limit no limit scope is stored.
    stored = saved({.limitSeconds = 0, .limitCategoryIds = {{8}}});
    EXPECT_TRUE(stored.limitCategoryIds().empty());
    EXPECT_TRUE(stored.limitPlatformIds().empty());
    stored = saved({.limitSeconds = 600, .limitCategoryIds = {{9, 8}}, .limitPlatformIds = {{}}});
    EXPECT_EQ(stored.limitCategoryIds(), (std::vector<qint64>{8, 9}));
    EXPECT_TRUE(stored.limitPlatformIds().empty());
}

// Regression: the weekly goal editor of a second window wrote its stale target back. A save
// writes what the editor changed over the goal as stored now; a field both changed refuses it.
TEST_F(WeeklyGoalStoreTest, AnEditOfAStaleCopyWritesOnlyTheFieldsItChanged)
{
    const FocusWeeklyGoal opened = load({4}).goal();
    const FocusWeeklyGoal fresh = load().goal();
    store.saveCurrent(fresh.copyWith({.targetSeconds = 7200}), fresh, true);
    const FocusWeeklyGoal saved =
        store.saveCurrent(opened.copyWith({.limitSeconds = 3600, .limitCategoryIds = {{4}}}), opened, true).goal();
    EXPECT_EQ(saved.targetSeconds(), 7200);
    EXPECT_EQ(saved.limitSeconds(), 3600);
    EXPECT_EQ(load().goal().targetSeconds(), 7200);
    EXPECT_EQ(load().goal().limitSeconds(), 3600);

    const QStringList before = data.dump(u"focus_weekly_goals"_s);
    EXPECT_EQ(testing::errorMessageOf<StateError>(
                  [&] { store.saveCurrent(opened.copyWith({.targetSeconds = 1800}), opened, true); }),
              u"Haftalık hedef başka yerde değişti. Güncel kaydı yeniden açın."_s);
    EXPECT_EQ(data.dump(u"focus_weekly_goals"_s), before);
}

// Regression: when the week had no row yet (the plan was not loaded this week), the save
// updated nothing and still reported success.
TEST_F(WeeklyGoalStoreTest, SavingAWeekThatHasNoRowYetStoresTheGoal)
{
    const FocusWeeklyGoal edited({.weekStart = kWeek3, .targetSeconds = 7200, .limitSeconds = 600, .categoryIds = {3, 1}});
    const FocusWeeklyPlan plan = store.saveCurrent(edited, edited, true);

    ASSERT_EQ(rows(u"focus_weekly_goals"_s), 1);
    const FocusWeeklyGoal stored = FocusWeeklyGoal::fromDatabaseMap(db.query(u"SELECT * FROM focus_weekly_goals"_s).front());
    EXPECT_EQ(stored.weekStart(), kWeek3);
    EXPECT_EQ(stored.syncId(), u"focus-week:2024-03-18"_s);
    EXPECT_EQ(stored.targetSeconds(), 7200);
    EXPECT_EQ(stored.limitSeconds(), 600);
    EXPECT_EQ(stored.categoryIds(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(stored.limitCategoryIds(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(stored.createdAt(), now.toUtc());
    EXPECT_EQ(plan.goal(), stored);
    // The next load finds the saved goal instead of making a default one.
    EXPECT_EQ(load({9}).goal(), stored);
    EXPECT_EQ(rows(u"focus_weekly_goals"_s), 1);
}

TEST_F(WeeklyGoalStoreTest, ClearingADebtRestartsItsCountingFromTheClearingWeek)
{
    const qint64 focus = db.insertCategory(u"Odak"_s);
    goal(kWeek1, {.targetSeconds = 1000, .limitSeconds = 400, .categoryIds = {focus}});
    track(focus, kWeek1.addSeconds(9 * 3600), 600);             // 400 short, 200 over the limit
    track(focus, kWeek2.addSeconds(9 * 3600), 200);             // Monday
    track(focus, kWeek2.addSeconds(2 * 86400 + 9 * 3600), 700); // Wednesday: 900 in the week, 100 short
    EXPECT_EQ(load().carriedTargetDebtSeconds(), 500);
    EXPECT_EQ(load().carriedLimitDebtSeconds(), 700);

    // Target debt cleared on Tuesday of the second week: the first week counts no debt, the
    // clearing week counts its own shortfall again.
    now = kWeek2.addSeconds(86400 + 12 * 3600);
    store.clearTargetDebt();
    EXPECT_EQ(db.value(u"SELECT value FROM app_settings WHERE key = 'focus_weekly_target_debt_cleared_at'"_s).toText(),
              now.toIsoString());
    now = Instant::local(2024, 3, 20, 12);
    EXPECT_EQ(load().carriedTargetDebtSeconds(), 100);
    // Limit debt cleared on that Tuesday: the first week counts nothing, the clearing week
    // only what was tracked after the moment it was cleared (the 700 s of Wednesday).
    now = kWeek2.addSeconds(86400 + 12 * 3600);
    store.clearLimitDebt();
    now = Instant::local(2024, 3, 20, 12);
    EXPECT_EQ(load().carriedLimitDebtSeconds(), 300);

    // Cleared in the current week: no debt carried at all, and the week's limit counts only
    // what came after the clearing, up to now.
    now = Instant::local(2024, 3, 19, 10);
    store.clearTargetDebt();
    store.clearLimitDebt();
    track(focus, kWeek3.addSeconds(9 * 3600), 300);    // Monday, before the clearing
    track(focus, Instant::local(2024, 3, 19, 11), 60); // after it
    track(focus, Instant::local(2024, 3, 20, 14), 60); // after now
    now = Instant::local(2024, 3, 20, 12);
    const FocusWeeklyPlan plan = load();
    EXPECT_EQ(plan.carriedTargetDebtSeconds(), 0);
    EXPECT_EQ(plan.carriedLimitDebtSeconds(), 0);
    EXPECT_EQ(plan.limitRangeStart(), Instant::local(2024, 3, 19, 10));
    EXPECT_EQ(plan.limitWeekSeconds(), 60);
    EXPECT_EQ(plan.weekSeconds(), 420); // the target counts the whole week

    // A cleared moment that does not parse counts as never cleared; a limit debt above the
    // limit then leaves an effective limit of 0, so all limit-scope time is over it.
    db.execute(u"UPDATE app_settings SET value = 'bozuk' WHERE key LIKE 'focus_weekly_%'"_s);
    const FocusWeeklyPlan uncleared = load();
    EXPECT_EQ(uncleared.carriedTargetDebtSeconds(), 500);
    EXPECT_EQ(uncleared.carriedLimitDebtSeconds(), 700);
    EXPECT_EQ(uncleared.effectiveLimitSeconds(), 0);
    EXPECT_EQ(uncleared.limitWeekSeconds(), 420);
    EXPECT_EQ(uncleared.overLimitSeconds(), 420);
    EXPECT_FALSE(uncleared.limitRangeStart());
}

// The proration of a record that lies partly in the measured span, with halves rounded
// away from zero, and the platform shares of routine and creator records.
TEST_F(WeeklyGoalStoreTest, PartialRecordsCountTheirShareOfTheStoredDuration)
{
    const qint64 focus = db.insertCategory(u"Odak"_s);
    const qint64 video = data.platform(u"Video"_s);
    // 23:00 to 01:00 into today with 3,600 stored seconds: today holds 1,800 of them.
    track(focus, Instant::local(2024, 3, 19, 23), 7200, 3600);
    // 100 s of a routine attributed 33 s to the platform, half of its span today:
    // round(50 × 33 ÷ 100) = 17.
    const qint64 walks = insert(u"routines"_s, {{u"title"_s, u"Yürüyüş"_s}, {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}});
    insert(u"routine_time_entries"_s,
           {{u"routine_id"_s, walks},
            {u"started_at"_s, Instant::local(2024, 3, 19, 23, 30).toUtc().toIsoString()},
            {u"ended_at"_s, Instant::local(2024, 3, 20, 0, 30).toUtc().toIsoString()},
            {u"duration_seconds"_s, 100},
            {u"platform_attributions"_s, u"[{\"platformId\":%1,\"name\":\"Video\",\"priority\":3,\"seconds\":33}]"_s.arg(video)}});

    const FocusWeeklyPlan categoryOnly = load({focus});
    EXPECT_EQ(categoryOnly.weekSeconds(), 3600);
    EXPECT_EQ(categoryOnly.todaySeconds(), 1800);
    const FocusWeeklyPlan withPlatform =
        store.saveCurrent(categoryOnly.goal().copyWith({.categoryIds = {{}}, .platformIds = {{video}}}),
                          categoryOnly.goal(), true);
    EXPECT_EQ(withPlatform.weekSeconds(), 33);
    EXPECT_EQ(withPlatform.todaySeconds(), 17);
    // With the creator feature off, platform scopes count nothing.
    EXPECT_EQ(store.saveCurrent(withPlatform.goal(), withPlatform.goal(), false).weekSeconds(), 0);
}

TEST_F(WeeklyGoalStoreTest, ScopesReachSubcategoriesAndSplitCreatorTimeOverTheIdeasPlatforms)
{
    const qint64 parent = db.insertCategory(u"Üst"_s);
    const qint64 child = db.insertCategory(u"Alt"_s);
    const qint64 grandchild = db.insertCategory(u"Alt alt"_s);
    db.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_s, {parent, child});
    db.execute(u"UPDATE categories SET parent_id = ?, is_deleted = 1 WHERE id = ?"_s, {child, grandchild});
    const qint64 a = data.platform(u"A"_s);
    const qint64 b = data.platform(u"B"_s);
    const qint64 c = data.platform(u"C"_s);
    track(grandchild, kWeek3.addSeconds(3600), 50);
    // A task record filed under a category and a platform both in the scope counts once.
    const qint64 task = insert(u"tasks"_s, {{u"title"_s, u"Görev"_s},
                                            {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                            {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
    insert(u"time_entries"_s, {{u"task_id"_s, task},
                               {u"category_id"_s, child},
                               {u"platform_id"_s, a},
                               {u"started_at"_s, kWeek3.addSeconds(7200).toUtc().toIsoString()},
                               {u"ended_at"_s, kWeek3.addSeconds(7300).toUtc().toIsoString()},
                               {u"duration_seconds"_s, 100}});
    // 10 s kept without platforms on an idea with three: 4, 3 and 3 in platform id order.
    const qint64 idea = data.idea(u"Video"_s);
    for (const qint64 platform : {c, a, b})
        data.linkPlatformIdea(platform, idea);
    insert(u"creator_time_entries"_s, {{u"target_type"_s, u"idea"_s},
                                       {u"target_id"_s, idea},
                                       {u"idea_id"_s, idea},
                                       {u"started_at"_s, kWeek3.addSeconds(9000).toUtc().toIsoString()},
                                       {u"ended_at"_s, kWeek3.addSeconds(9010).toUtc().toIsoString()},
                                       {u"duration_seconds"_s, 10},
                                       {u"platform_attributions"_s, u"[]"_s}});

    load({parent});
    EXPECT_EQ(load().weekSeconds(), 150);
    const auto weekFor = [&](std::vector<qint64> categories, std::vector<qint64> platforms) {
        const FocusWeeklyGoal opened = load().goal();
        return store.saveCurrent(opened.copyWith({.categoryIds = categories, .platformIds = platforms}), opened, true)
            .weekSeconds();
    };
    EXPECT_EQ(weekFor({parent}, {a}), 154);
    EXPECT_EQ(weekFor({}, {a}), 104);
    EXPECT_EQ(weekFor({}, {b}), 3);
    EXPECT_EQ(weekFor({}, {b, c}), 6);
    EXPECT_EQ(weekFor({grandchild}, {}), 50);
    EXPECT_EQ(weekFor({}, {}), 0);
}

TEST_F(WeeklyGoalStoreTest, WholeWeeksAreCachedUntilARecordOfTheWeekChanges)
{
    const qint64 focus = db.insertCategory(u"Odak"_s);
    goal(kWeek2, {.targetSeconds = 1000, .categoryIds = {focus}});
    track(focus, kWeek2.addSeconds(3600), 400);
    EXPECT_EQ(load().carriedTargetDebtSeconds(), 600);
    EXPECT_EQ(db.count(u"SELECT total_seconds FROM focus_weekly_scope_totals WHERE week_start = '2024-03-11' "
                       "AND category_ids = ? AND platform_ids = ''"_s,
                       {QString::number(focus)}),
              400);

    // The cached figure is what the next computation uses...
    db.execute(u"UPDATE focus_weekly_scope_totals SET total_seconds = 1000 WHERE week_start = '2024-03-11'"_s);
    EXPECT_EQ(load().carriedTargetDebtSeconds(), 0);
    // ...until a record of that week drops it and the week is measured again.
    track(focus, kWeek2.addSeconds(7200), 100);
    EXPECT_EQ(load().carriedTargetDebtSeconds(), 500);
}

// Regression: after a session the plan read every record of the scope's categories that began
// before the end of each week it measured, back to the first one ever kept, and stalled the
// page for seconds on a long history. Each measurement reads by the records' ends, from the
// start of the span it measures on.
TEST_F(WeeklyGoalStoreTest, APlanReadsNoRecordsThatEndedBeforeTheWeeksItMeasures)
{
    const qint64 focus = db.insertCategory(u"Odak"_s);
    const qint64 task = db.insertTaskRow(u"Görev"_s);
    const qint64 walks = insert(u"routines"_s, {{u"title"_s, u"Yürüyüş"_s},
                                                {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                                {u"category_id"_s, focus}});
    goal(kWeek2, {.targetSeconds = 3000, .limitSeconds = 2000, .categoryIds = {focus}});
    const auto taskRecord = [&](const Instant &start, qint64 seconds) {
        insert(u"time_entries"_s, {{u"task_id"_s, task},
                                   {u"category_id"_s, focus},
                                   {u"started_at"_s, start.toUtc().toIsoString()},
                                   {u"ended_at"_s, start.addSeconds(seconds).toUtc().toIsoString()},
                                   {u"duration_seconds"_s, seconds}});
    };
    track(focus, kWeek2.addSeconds(9 * 3600), 400);
    taskRecord(kWeek2.addSeconds(86400 + 9 * 3600), 300);
    // Sunday 23:00 to Monday 01:00 with 3,600 stored seconds: half in each week.
    track(focus, kWeek3.addSeconds(-3600), 7200, 3600);
    insert(u"routine_time_entries"_s, {{u"routine_id"_s, walks},
                                       {u"started_at"_s, kWeek3.addSeconds(9 * 3600).toUtc().toIsoString()},
                                       {u"ended_at"_s, kWeek3.addSeconds(9 * 3600 + 200).toUtc().toIsoString()},
                                       {u"duration_seconds"_s, 200}});
    track(focus, Instant::local(2024, 3, 20, 10), 600);

    // Every week measured afresh, as after a session in each of them.
    const auto measured = [&] {
        db.execute(u"DELETE FROM focus_weekly_scope_totals"_s);
        WriterSteps writer(db.database());
        const FocusWeeklyPlan plan = load();
        return std::pair{plan, writer.steps};
    };
    const auto [plan, steps] = measured();
    EXPECT_EQ(plan.carriedTargetDebtSeconds(), 500); // 400 + 300 + 1,800 of 3,000
    EXPECT_EQ(plan.carriedLimitDebtSeconds(), 500);  // 2,500 over 2,000
    EXPECT_EQ(plan.weekSeconds(), 2600);             // 1,800 + 200 + 600
    EXPECT_EQ(plan.limitWeekSeconds(), 2600);
    EXPECT_EQ(plan.todaySeconds(), 600);

    // A long history of the same scope, over a year before the first goal.
    const Instant old = Instant::local(2023, 1, 2, 9);
    for (int day = 0; day < 300; ++day) {
        const Instant start = old.addSeconds(qint64(day) * 86400);
        track(focus, start, 60);
        taskRecord(start.addSeconds(3600), 60);
        insert(u"routine_time_entries"_s, {{u"routine_id"_s, walks},
                                           {u"started_at"_s, start.addSeconds(7200).toUtc().toIsoString()},
                                           {u"ended_at"_s, start.addSeconds(7260).toUtc().toIsoString()},
                                           {u"duration_seconds"_s, 60}});
    }
    const auto [again, stepsAgain] = measured();
    EXPECT_EQ(again, plan);
    // 900 more records, none of them visited: three measurements reading them cost thousands of steps.
    EXPECT_LE(stepsAgain, steps + 100) << "steps before the history: " << steps;
}

// Weeks end at the next Monday's midnight on the calendar. In Europe/Berlin the week of
// 25 March 2024 has 167 hours and the week of 21 October 169; a week of 604,800 seconds
// would take an hour of the next week into the first and lose the last hour of the second.
TEST_F(WeeklyGoalStoreTest, WeeksAreCalendarWeeksAcrossBothClockChanges)
{
    const qint64 focus = db.insertCategory(u"Odak"_s);
    goal(Instant::local(2024, 3, 25), {.targetSeconds = 2000, .categoryIds = {focus}});
    track(focus, Instant::local(2024, 3, 27, 9), 100);
    track(focus, Instant::local(2024, 4, 1, 0, 15), 1800); // Monday after the short Sunday
    now = Instant::local(2024, 4, 1, 0, 50);
    const FocusWeeklyPlan spring = load();
    EXPECT_EQ(spring.goal().weekStart(), Instant::local(2024, 4, 1));
    EXPECT_EQ(spring.goal().syncId(), u"focus-week:2024-04-01"_s);
    EXPECT_EQ(spring.carriedTargetDebtSeconds(), 1900);
    EXPECT_EQ(spring.weekSeconds(), 1800);
    EXPECT_EQ(spring.todaySeconds(), 1800);

    track(focus, Instant::local(2024, 10, 21, 9), 100);
    track(focus, Instant::local(2024, 10, 27, 23, 15), 1800); // the last hour of the long Sunday
    now = Instant::local(2024, 10, 27, 23, 50);
    const FocusWeeklyPlan autumn = load();
    EXPECT_EQ(autumn.goal().weekStart(), Instant::local(2024, 10, 21));
    EXPECT_EQ(autumn.goal().syncId(), u"focus-week:2024-10-21"_s);
    EXPECT_EQ(autumn.weekSeconds(), 1900);
    EXPECT_EQ(autumn.todaySeconds(), 1800);
}

} // namespace
} // namespace orvel
