/*
 * Golden payloads for recurrences, routines, weekly goals and budgets are applied to a fixture
 * database, and the stored rows are compared with the expected text. Most tests first apply the
 * platforms and categories that the payloads refer to, then the records under test, then a changed
 * copy of one of them. What is checked is mainly identity: a repeated or reworded record must not
 * change what is stored, one that contradicts a stored row is set aside, and one with a wrong
 * derived id is refused. Snapshot validation is the exception, since it is called directly without
 * a database.
 */
#include "apply_store_fixture.h"
#include "sync/apply/recurrence_upserts.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

using F = ApplyStoreFixture;

// The platforms and categories the golden recurrence and routine payloads name.
std::vector<SyncChange> goldenReferences()
{
    // These take sequences 1 to 4, so callers number their own changes from 5.
    return {F::goldenUpsert("platform", 1), F::goldenUpsert("platform", 2, {{"sync_id", "a:b"}}),
            F::upsert(u"categories"_s, F::categoryPayload(u"cat-3"_s), 3),
            F::upsert(u"categories"_s, F::categoryPayload(u"cat-4"_s), 4)};
}

} // namespace

// A snapshot may hold just some of the template's fields, and each one present must have the right
// type and range. Priority 5 passes and 6 does not, while 2.5 and even an interval of 2.0 are
// refused because they are not written as integers. Unknown keys are reported before bad values:
// priority 9 beside "colour" names colour. Repeated weekdays are likewise reported before the rule
// of the frequency, so monthly with [3,3] gets the general weekdays error and not the one that
// asks for an empty list.
TEST(RecurrenceUpserts, OverrideSnapshotsKeepToTheTemplateFields)
{
    const QString id = u"task-rec-override-v1:x"_s;
    const QString prefix = u"SyncApplyException: task_recurrence_overrides/"_s + id;
    struct Case {
        const char *snapshot;
        QString error; // "" when accepted
    } cases[] = {
        {R"({"title":"Koşu","priority":5})", {}},
        {R"({"title":"Koşu","priority":6})", u".snapshot.priority geçersiz."_s},
        {R"({"priority":2.5})", u".snapshot.priority geçersiz."_s},
        {R"({"interval":2.0})", u".snapshot.interval geçersiz."_s},
        {R"({"title":"  "})", u".snapshot.title geçersiz."_s},
        {R"({"frequency":"weekly","weekdays":[1,3]})", u".snapshot weekly için tek weekday gerektirir."_s},
        {R"({"frequency":"weekly","weekdays":[3]})", {}},
        {R"({"frequency":"monthly","weekdays":[3,3]})", u".snapshot.weekdays geçersiz."_s},
        {R"({"weekdays":[3,3]})", u".snapshot.weekdays geçersiz."_s},
        {R"({"frequency":"daily","weekdays":[]})", {}},
        {R"({"frequency":"daily","weekdays":[1]})", u".snapshot daily/monthly için weekdays boş olmalı."_s},
        {R"({"frequency":"selected_weekdays"})", u".snapshot selected_weekdays için weekdays gerektirir."_s},
        {R"({"priority":9,"colour":"mavi"})", u".snapshot bilinmeyen alan içeriyor: colour."_s},
        {R"({"end_date":"2025-02-30"})", u".snapshot.end_date geçersiz."_s},
        {R"({"end_date":"2025-02-28"})", {}},
        {R"({"category_sync_id":"cat-1","platform_sync_id":"plat-1"})",
         u".snapshot aynı anda kategori ve Creator platformu içeremez."_s},
        {R"({"task_status":"completed"})", u".snapshot.task_status geçersiz."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.snapshot);
        // An accepted snapshot must give an empty text, so the prefix is added only where an error
        // is expected.
        EXPECT_EQ(F::refusal([&] { recurrence_upserts::validateRecurrenceOverrideSnapshot(parseJson(QString::fromUtf8(c.snapshot)), id); }),
                  c.error.isEmpty() ? QString() : prefix + c.error);
    }
}

TEST(RecurrenceUpserts, ASeriesItsOverridesAndItsTokensKeepTheirIdentities)
{
    F f;
    std::vector<SyncChange> changes = goldenReferences();
    // The sequence is taken from the list's size before the push: four references are there
    // already, so these become 5, 6 and 7.
    for (const char *name : {"recurrence series", "recurrence override", "recurrence completion token"})
        changes.push_back(F::goldenUpsert(name, qint64(changes.size()) + 1));
    EXPECT_EQ(f.apply.applyPage(F::page(changes)).appliedCount, 7);
    const QString storedSnapshot = f.db.value(u"SELECT snapshot_json FROM task_recurrence_overrides"_s).toText();
    // The stored text has its keys in alphabetical order and names the platform by sync id, not by
    // local id, so it reads the same on every device.
    EXPECT_EQ(storedSnapshot, QString::fromUtf8(R"({"category_sync_id":null,"description":"","due_offset_days":null,"estimated_minutes":30,"is_meaningful":true,"platform_sync_id":"plat-5","priority":4,"sort_order":1024.5,"task_status":"planned","title":"Akşam koşusu"})"));

    // Another key order stores the same text; the same token in another offset changes nothing.
    Json reordered = Json::object();
    // The same fields are copied from last to first, so only their order can differ from the
    // payload applied before.
    const Json snapshot = F::golden("recurrence override").at("snapshot");
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        reordered[it.key()] = it.value();
    // 20:45 at +02:00 is 18:45 in UTC, the moment already stored. The token therefore agrees with
    // its row and counts as applied instead of being set aside.
    const SyncApplyResult again = f.apply.applyPage(
        F::page({F::goldenUpsert("recurrence override", 8, {{"snapshot", reordered}}),
                 F::goldenUpsert("recurrence completion token", 9, {{"completed_at", "2024-03-04T20:45:00+02:00"}})}));
    EXPECT_EQ(again.appliedCount, 2);
    EXPECT_EQ(f.db.value(u"SELECT snapshot_json FROM task_recurrence_overrides"_s).toText(), storedSnapshot);
    EXPECT_EQ(f.db.value(u"SELECT completed_at FROM task_recurrence_completion_tokens"_s),
              SqlValue(u"2024-03-04T18:45:00.000Z"_s));

    // A token of another day is set aside; an override whose id is not the derived one fails.
    const SyncApplyResult moved = f.apply.applyPage(
        F::page({F::goldenUpsert("recurrence completion token", 10, {{"occurrence_date", "2024-03-05"}})}));
    EXPECT_EQ(moved.setAsideCount, 1);
    // The stored day stays: a token's day is part of what it stands for, so a second day under the
    // same id is a conflict and not an update.
    EXPECT_EQ(f.db.value(u"SELECT occurrence_date FROM task_recurrence_completion_tokens"_s), SqlValue(u"2024-03-04"_s));
    const QString expected = u"task-rec-override-v1:c61a1a4bdf185e4f62c8c7bbce82ca6756a264aef85bc0321dad3933464f23cd"_s;
    // The message carries both ids, the one sent and the one derived from the payload, so the
    // derivation itself is pinned by the expected text.
    EXPECT_EQ(F::refusal([&] {
                  f.apply.applyPage(F::page({F::goldenUpsert("recurrence override", 11, {{"sync_id", "task-rec-override-v1:0"}})}));
              }),
              u"SyncApplyException: task_recurrence_overrides/task-rec-override-v1:0 deterministik override kimliğiyle eşleşmiyor: "_s
                  + expected + u'.');
}

TEST(RoutineUpserts, ARoutineRewritesItsPlatformLinksAndItsTasksAndATokenRebuildsTheDay)
{
    F f;
    std::vector<SyncChange> changes = goldenReferences();
    changes.push_back(F::goldenUpsert("routine", 5));
    f.apply.applyPage(F::page(changes));
    const qint64 routine = f.db.value(u"SELECT id FROM routines WHERE sync_id = 'routine-2'"_s).toInteger();
    // The inner query sorts the sync ids before they are joined, which makes the text independent
    // of the order the links were written in.
    EXPECT_EQ(f.db.value(u"SELECT group_concat(sync_id) FROM (SELECT p.sync_id FROM routine_platforms r "
                         u"JOIN creator_platforms p ON p.id = r.platform_id WHERE r.routine_id = ? ORDER BY p.sync_id)"_s,
                         {routine})
                  .debugText(),
              u"'a:b,plat-5'"_s);
    const QString task = f.localTask(u"Rutin görevi"_s);
    // The task starts with a platform and belongs to the routine, so the next version of the
    // routine has something to overwrite.
    f.db.execute(u"UPDATE tasks SET routine_id = ?, platform_id = (SELECT id FROM creator_platforms LIMIT 1) "
                 u"WHERE sync_id = ?"_s,
                 {routine, task});
    f.clearOutbox();

    // The empty platform list must remove the links written before, not leave them as they were.
    // The same completion token comes twice, under sequences 7 and 8, to show that a repeat is not
    // counted again.
    f.apply.applyPage(F::page({F::goldenUpsert("routine", 6, {{"platform_sync_ids", Json::array()}}),
                               F::goldenUpsert("routine completion token", 7),
                               F::goldenUpsert("routine completion token", 8)}));
    EXPECT_EQ(f.rows(u"routine_platforms"_s), 0);
    // The routine's new state reaches the task that belongs to it: it gets the category cat-3 and
    // loses its platform.
    EXPECT_EQ(f.db.value(u"SELECT c.sync_id || '|' || ifnull(t.platform_id, 'null') FROM tasks t "
                         u"JOIN categories c ON c.id = t.category_id WHERE t.sync_id = ?"_s,
                         {task}),
              SqlValue(u"cat-3|null"_s));
    // The day's row is built from the token: its date, its completion time and a count of 1
    // although the token was applied twice.
    EXPECT_EQ(f.db.value(u"SELECT date || '|' || completed_at || '|' || completion_count FROM routine_completions"_s),
              SqlValue(u"2024-03-04|2024-03-04T07:10:00.000Z|1"_s));
}

TEST(WeeklyGoalUpserts, AWeekHeldByAnotherGoalIsSetAsideAndTheLocalGoalStays)
{
    F f;
    // This goal holds the same week as the golden one but under another sync id, which is the
    // clash the test needs.
    f.db.execute(u"INSERT INTO focus_weekly_goals (sync_id, week_start, target_seconds, created_at, updated_at) "
                 u"VALUES ('focus-week:local', '2025-03-03', 60, ?, ?)"_s,
                 {kChangedAt, kChangedAt});
    f.clearOutbox();
    std::vector<SyncChange> changes = goldenReferences();
    changes.push_back(F::goldenUpsert("weekly goal", 5));
    const SyncApplyResult result = f.apply.applyPage(F::page(changes));
    EXPECT_EQ(result.setAsideCount, 1);
    EXPECT_EQ(f.db.value(u"SELECT sync_id || '|' || target_seconds FROM focus_weekly_goals"_s),
              SqlValue(u"focus-week:local|60"_s));
    // The reason is kept in the settings with the change, so a goal that was set aside can still
    // be explained later.
    ASSERT_EQ(f.settings(u"sync.set-aside-change.v1."_s).size(), 1);
    EXPECT_TRUE(f.settings(u"sync.set-aside-change.v1."_s).front().contains(
        u"focus_weekly_goals/2025-03-03 farklı bir sync_id ile zaten mevcut; haftalık hedef çakışması sessizce birleştirilemez."_s));

    // The goal of its own sync id takes the resolved local ids.
    f.db.execute(u"DELETE FROM focus_weekly_goals"_s);
    f.clearOutbox();
    f.apply.applyPage(F::page({F::goldenUpsert("weekly goal", 6)}));
    // The column holds a JSON list of local ids, such as [1] for a platform with id 1. The query
    // looks the id up and compares inside SQL, where a match gives 1, so the test does not depend
    // on the id that was assigned.
    EXPECT_EQ(f.db.value(u"SELECT limit_platform_ids = '[' || (SELECT id FROM creator_platforms WHERE sync_id = 'plat-5') "
                         u"|| ']' FROM focus_weekly_goals"_s),
              SqlValue(1));
}

TEST(BudgetUpserts, ACategoryRenameReachesEveryEntryWhateverItsCase)
{
    F f;
    const Json category = F::golden("budget category", {{"name", "çay"}});
    f.apply.applyPage(F::page({F::upsert(u"budget_categories"_s, category, 1)}));
    // The first three names differ only in case and outer spaces and all normalize to "çay";
    // "kahve" is the control that must stay untouched.
    for (const QString &name : {u"çay"_s, u"Çay"_s, u" ÇAY "_s, u"kahve"_s}) {
        f.db.execute(u"INSERT INTO budget_entries (entry_type, title, amount_minor, category, entry_date, created_at) "
                     u"VALUES ('expense', 'Market', 100, ?, '2025-03-03T00:00:00.000', ?)"_s,
                     {name, kChangedAt});
        f.db.execute(u"INSERT INTO budget_subscriptions (name, amount_minor, billing_cycle, next_billing_date, category, "
                     u"created_at) VALUES ('Abonelik', 100, 'monthly', '2025-04-01T00:00:00.000', ?, ?)"_s,
                     {name, kChangedAt});
    }
    f.clearOutbox();

    // The rename changes only the case, so the normalized name is the same before and after.
    // Entries must still be rewritten, since they store the category as text and not as a
    // reference.
    f.apply.applyPage(F::page({F::upsert(u"budget_categories"_s, F::golden("budget category", {{"name", "Çay"}}), 2)}));
    // Rows are read in id order, which is the order they were inserted in: the three spellings of
    // çay become "Çay", even the one with spaces, and the fourth stays.
    for (const QString &table : {u"budget_entries"_s, u"budget_subscriptions"_s})
        EXPECT_EQ(f.db.value(u"SELECT group_concat(category, ',') FROM (SELECT category FROM "_s + table + u" ORDER BY id)"_s),
                  SqlValue(u"Çay,Çay,Çay,kahve"_s))
            << table.toStdString();
    EXPECT_EQ(f.db.value(u"SELECT name || '|' || normalized_name FROM budget_categories"_s), SqlValue(u"Çay|çay"_s));

    // Incoming dates are stored as midnight without an offset, the same form as the rows inserted
    // locally above.
    f.apply.applyPage(F::page({F::goldenUpsert("budget entry", 3), F::goldenUpsert("budget subscription", 4)}));
    EXPECT_EQ(f.db.value(u"SELECT entry_date FROM budget_entries WHERE sync_id = 'entry-5'"_s),
              SqlValue(u"2025-03-03T00:00:00.000"_s));
    EXPECT_EQ(f.db.value(u"SELECT next_billing_date FROM budget_subscriptions WHERE sync_id = 'sub-1'"_s),
              SqlValue(u"2025-04-01T00:00:00.000"_s));
}
