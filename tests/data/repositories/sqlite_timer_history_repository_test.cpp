/*
 * Exercises the history of recorded times: creating, editing, trashing and restoring records, and
 * listing them with filters and cursors. Records of tasks, routines, categories, platforms and
 * creator targets live in separate tables, yet the store presents them as one list in which the
 * record type and the id together identify an entry. Edits and moves to the trash take the entry
 * as it was loaded and fail if the row has changed since. The clock is fixed, so deletion times
 * can be compared as exact text.
 */
#include "data/planner_test_database.h"
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_timer_history_repository.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The store's clock returns this constant, which makes deleted_at predictable.
const Instant kNow = Instant::utc(2024, 3, 10, 12);
// One message serves both conflicts, a row that was changed and a row that is gone, so the tests
// cannot tell the two apart by text.
const QString kConflict = u"Süre kaydı başka bir işlemle değişmiş veya kaldırılmış; işlem uygulanmadı."_s;

class TimerHistoryStoreTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, const SqlRow &row) { return data.insert(table, row); }
    // Inserts the row with plain SQL and without a status, so the task has the column's default.
    // Without a category the column is NULL.
    qint64 task(const QString &title, std::optional<qint64> categoryId = std::nullopt)
    {
        return insert(u"tasks"_s, {{u"title"_s, title},
                                   {u"category_id"_s, categoryId},
                                   {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                   {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    qint64 routine(const QString &title)
    {
        return insert(u"routines"_s, {{u"title"_s, title}, {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    // A valid hour from 09:00 to 10:00 UTC. The seconds are independent of that span, so a test
    // can ask for 10 seconds to make the shares easy to follow.
    static TimerRecordDraft draft(TimerRecordType type, qint64 targetId, qint64 seconds = 3600,
                                  const QString &note = QString())
    {
        return {.target = {.type = type, .id = targetId},
                .startedAt = Instant::utc(2024, 3, 4, 9),
                .endedAt = Instant::utc(2024, 3, 4, 10),
                .durationSeconds = seconds,
                .note = note};
    }
    // Reads the raw JSON text, so the order of the keys and the escaping can be checked as well as
    // the values.
    QString payloadOf(qint64 trashId)
    {
        return db.value(u"SELECT payload_json FROM timer_entry_trash WHERE id = ?"_s, {trashId}).toText();
    }

    // Declared first, because both the data helper and the store are built from it.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteTimerHistoryRepository store{db.database(), [] { return kNow; }};
};

TEST_F(TimerHistoryStoreTest, RoutineRecordSharesItsSecondsOverItsPlatformsAndTrashesAsSeventeenKeys)
{
    const qint64 workout = routine(u"Spor"_s);
    // Priority first, then id: the order is 2 (priority 1), 3 (priority 1), 1 (priority 4).
    const qint64 blog = data.platform(u"Blog"_s, std::nullopt, 4);
    const qint64 video = data.platform(u"Video"_s, std::nullopt, 1);
    const qint64 podcast = data.platform(u"Podcast"_s, std::nullopt, 1);
    for (const qint64 platform : {blog, video, podcast})
        insert(u"routine_platforms"_s, {{u"routine_id"_s, workout}, {u"platform_id"_s, platform}});

    // 10 seconds over three platforms are 3 each with 1 left over. The remainder goes to the front
    // of the order, giving 4, 3 and 3, so the shares add up to the recorded duration.
    const QString shares = u"[{\"platformId\":2,\"name\":\"Video\",\"priority\":1,\"seconds\":4},"
                           "{\"platformId\":3,\"name\":\"Podcast\",\"priority\":1,\"seconds\":3},"
                           "{\"platformId\":1,\"name\":\"Blog\",\"priority\":4,\"seconds\":3}]"_s;
    const TimerHistoryEntry entry = store.create(draft(TimerRecordType::routine, workout, 10, u"  koşu \n"_s));
    EXPECT_EQ(entry.platformAttributions(), shares);
    EXPECT_EQ(db.value(u"SELECT platform_attributions FROM routine_time_entries WHERE id = ?"_s, {entry.id()}).toText(),
              shares);
    // The spaces and the line break around the note are trimmed before it is stored.
    EXPECT_EQ(entry.note(), u"koşu"_s);
    // The routine has no category, so the label is a fixed fallback text.
    EXPECT_EQ(entry.contextLabel(), u"Atanmamış"_s);
    ASSERT_TRUE(entry.syncId());

    store.moveToTrash(entry);
    // Moving to the trash removes the live row. The record then exists just as the trash payload.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM routine_time_entries"_s), 0);
    const std::vector<TimerTrashEntry> trash = store.listTrash({.limit = 10});
    ASSERT_EQ(trash.size(), 1u);
    EXPECT_EQ(trash.front().deletedAtText(), u"2024-03-10T12:00:00.000Z"_s);
    // The attributions are themselves JSON text stored as a string value, hence the doubled
    // escaping. The comparison is by exact text, so a renamed, added or reordered key fails here
    // even if it would still parse.
    EXPECT_EQ(payloadOf(trash.front().id()),
              u"{\"id\":1,\"sync_id\":\""_s + *entry.syncId()
                  + u"\",\"record_type\":\"routine\",\"target_id\":1,\"idea_id\":null,\"title\":\"Spor\","
                    "\"context_label\":\"Atanmamış\",\"started_at\":\"2024-03-04T09:00:00.000Z\","
                    "\"ended_at\":\"2024-03-04T10:00:00.000Z\",\"duration_seconds\":10,\"category_id\":null,"
                    "\"platform_id\":null,\"platform_attributions\":\"[{\\\"platformId\\\":2,\\\"name\\\":"
                    "\\\"Video\\\",\\\"priority\\\":1,\\\"seconds\\\":4},{\\\"platformId\\\":3,\\\"name\\\":"
                    "\\\"Podcast\\\",\\\"priority\\\":1,\\\"seconds\\\":3},{\\\"platformId\\\":1,\\\"name\\\":"
                    "\\\"Blog\\\",\\\"priority\\\":4,\\\"seconds\\\":3}]\",\"idea_title_snapshot\":\"\","
                    "\"target_title_snapshot\":\"\",\"note\":\"koşu\",\"source\":\"manual\"}"_s);
    // The payload reads back as the entry that was trashed.
    EXPECT_EQ(trash.front().entry(), entry);

    // A restore is a new row whose attributions follow the routine's platforms of now.
    db.execute(u"DELETE FROM routine_platforms WHERE platform_id = ?"_s, {podcast});
    // With Podcast removed, the same 10 seconds are shared by two platforms, 5 each. Keeping the
    // trashed attributions would have given 4, 3 and 3.
    const TimerHistoryEntry restored = store.restore(trash.front().id());
    // The new id differs although the table was emptied by the move to the trash, so a trashed
    // record's id is not given out again.
    EXPECT_NE(restored.id(), entry.id());
    EXPECT_NE(restored.syncId(), entry.syncId());
    EXPECT_EQ(restored.source(), TimerRecordSource::restored);
    EXPECT_EQ(db.value(u"SELECT source FROM routine_time_entries WHERE id = ?"_s, {restored.id()}).toText(),
              u"restored"_s);
    EXPECT_EQ(restored.platformAttributions(),
              u"[{\"platformId\":2,\"name\":\"Video\",\"priority\":1,\"seconds\":5},"
              "{\"platformId\":1,\"name\":\"Blog\",\"priority\":4,\"seconds\":5}]"_s);
    EXPECT_EQ(restored.note(), u"koşu"_s);
    // A successful restore also removes the trash row, so the record cannot be restored twice.
    EXPECT_TRUE(store.listTrash({.limit = 10}).empty());
}

TEST_F(TimerHistoryStoreTest, RestoreResolvesTheTargetAgainAndKeepsTheTrashRowWhenItIsGone)
{
    const qint64 work = db.insertCategory(u"İş"_s);
    const qint64 home = db.insertCategory(u"Ev"_s);
    const qint64 report = task(u"Rapor"_s, work);
    const TimerHistoryEntry entry = store.create(draft(TimerRecordType::task, report));
    EXPECT_EQ(entry.categoryId(), work);
    EXPECT_EQ(entry.contextLabel(), u"İş"_s);
    store.moveToTrash(entry);
    const qint64 trashId = store.listTrash({.limit = 1}).front().id();

    // The task still exists, but a completed one does not count as a usable target.
    db.execute(u"UPDATE tasks SET status = 'completed' WHERE id = ?"_s, {report});
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { store.restore(trashId); }),
              u"Seçilen görev artık mevcut veya kullanılabilir değil."_s);
    // The failed restore keeps the trash row and leaves no live record behind, so the user can try
    // again once the task is usable.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM timer_entry_trash"_s), 1);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s), 0);

    // The task becomes usable again and changes its category at the same time, to tell apart the
    // category of now and the one in the payload.
    db.execute(u"UPDATE tasks SET status = 'active', category_id = ? WHERE id = ?"_s, {home, report});
    const TimerHistoryEntry restored = store.restore(trashId);
    // The category and its label come from the task as it is now, not from the İş category the
    // record was trashed with.
    EXPECT_EQ(restored.categoryId(), home);
    EXPECT_EQ(restored.contextLabel(), u"Ev"_s);
    // The earlier restore used up the trash row, so the same id is no longer found.
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { store.restore(trashId); }), u"Silinen süre kaydı bulunamadı."_s);

    store.permanentlyDelete(4242); // nothing to delete: no error
    store.moveToTrash(restored);
    store.emptyTrash();
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM timer_entry_trash"_s), 0);
}

TEST_F(TimerHistoryStoreTest, AnEditReplacesTheRowOnlyWhileItIsAsLoaded)
{
    const qint64 report = task(u"Rapor"_s);
    const qint64 read = task(u"Okuma"_s);
    // This value stays in use as the stale copy. replace and moveToTrash compare the stored row
    // with it before they write.
    const TimerHistoryEntry loaded = store.create(draft(TimerRecordType::task, report, 3600, u"ilk"_s));

    // A change made elsewhere since loading: the edit and the move to the trash are refused
    // and neither writes anything.
    db.execute(u"UPDATE time_entries SET note = 'başka' WHERE id = ?"_s, {loaded.id()});
    // A dump of the table's rows lets the test show that the two refused calls changed nothing at
    // all.
    const QStringList before = data.dump(u"time_entries"_s);
    // The edit changes target, duration and note together, so a partly applied edit would be
    // visible in the dump.
    TimerRecordDraft edit = draft(TimerRecordType::task, read, 1800, u"yeni"_s);
    edit.source = TimerRecordSource::edited;
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { store.replace(loaded, edit); }), kConflict);
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { store.moveToTrash(loaded); }), kConflict);
    EXPECT_EQ(data.dump(u"time_entries"_s), before);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM timer_entry_trash"_s), 0);

    // A renamed task changes the title, which the check leaves out.
    db.execute(u"UPDATE time_entries SET note = 'ilk' WHERE id = ?"_s, {loaded.id()});
    // The title is taken from the task and not stored with the record, so renaming the task is not
    // a change of the record. If the check included it, a rename would block later edits.
    db.execute(u"UPDATE tasks SET title = 'Rapor 2' WHERE id = ?"_s, {report});
    // Succeeds with the same loaded copy as before, because the note is back to its old value.
    const TimerHistoryEntry edited = store.replace(loaded, edit);
    // An edit removes the old row and adds a new one. Callers must go on with the returned entry,
    // since the old id no longer exists.
    EXPECT_NE(edited.id(), loaded.id());
    EXPECT_EQ(edited.targetId(), read);
    EXPECT_EQ(edited.source(), TimerRecordSource::edited);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s), 1);
    // The old entry is gone now, so acting on it again is a conflict too.
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { store.replace(loaded, edit); }), kConflict);

    // An edit may move a record into another table.
    const qint64 focus = db.insertCategory(u"Odak"_s);
    // The category record belongs in another table, so the task table ends up empty and the
    // category table with one row.
    const TimerHistoryEntry moved = store.replace(edited, draft(TimerRecordType::category, focus));
    EXPECT_EQ(moved.recordType(), TimerRecordType::category);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s), 0);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM category_time_entries"_s), 1);
}

TEST_F(TimerHistoryStoreTest, DraftsAreCheckedBeforeAnyWrite)
{
    const qint64 report = task(u"Rapor"_s);
    // Starts from a valid draft and applies one change, so each case can fail for a single reason.
    const auto with = [&](const std::function<void(TimerRecordDraft &)> &change) {
        TimerRecordDraft d = draft(TimerRecordType::task, report);
        change(d);
        return d;
    };
    // The cases sit on both sides of each limit. 365 days are 365 * 86400 = 31536000 seconds,
    // which is still accepted, and one second more is not. The duration is not checked against the
    // span: the accepted 365 days belong to a draft that spans one hour.
    const struct {
        const char *name;
        TimerRecordDraft draft;
        QString message; // empty: accepted
    } cases[] = {
        {"end equals start", with([](TimerRecordDraft &d) { d.endedAt = d.startedAt; }),
         u"Bitiş zamanı başlangıçtan sonra olmalı."_s},
        {"0 s", with([](TimerRecordDraft &d) { d.durationSeconds = 0; }), u"Süre 1 saniye ile 365 gün arasında olmalı."_s},
        {"365 days and 1 s", with([](TimerRecordDraft &d) { d.durationSeconds = 31536001; }),
         u"Süre 1 saniye ile 365 gün arasında olmalı."_s},
        {"note of 10,001", with([](TimerRecordDraft &d) { d.note = QString(10001, u'a'); }),
         u"Not en fazla 10000 karakter olabilir."_s},
        {"365 days", with([](TimerRecordDraft &d) { d.durationSeconds = 31536000; }), QString()},
        {"note of 10,000", with([](TimerRecordDraft &d) { d.note = QString(10000, u'a'); }), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message.isEmpty())
            EXPECT_NO_THROW(store.create(c.draft));
        else
            EXPECT_EQ(testing::errorMessageOf<ArgumentError>([&] { store.create(c.draft); }), c.message);
    }
    // Two of the six cases are accepted, so two rows show that the four refused drafts wrote
    // nothing.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM time_entries"_s), 2);

    // A creator target must still belong to the idea the draft names.
    const qint64 video = data.idea(u"Video"_s);
    const qint64 other = data.idea(u"Diğer"_s);
    const qint64 cut = data.block(video, u"Kurgu"_s);
    TimerRecordDraft onBlock = draft(TimerRecordType::creatorTask, cut);
    // The block belongs to Video while the draft names Diğer. This is what a draft looks like when
    // its block has moved to another idea since the target was picked.
    onBlock.target.ideaId = other;
    EXPECT_EQ(testing::errorMessageOf<StateError>([&] { store.create(onBlock); }),
              u"Seçilen Creator hedefinin bağlı içerik fikri değişmiş; kayıt uygulanmadı."_s);
    onBlock.target.ideaId = video;
    // With the right idea the block gives the title and the idea gives the context label. Both are
    // also stored as snapshots, so that the record stays readable after the block is deleted.
    const TimerHistoryEntry entry = store.create(onBlock);
    EXPECT_EQ(entry.ideaId(), video);
    EXPECT_EQ(entry.title(), u"Kurgu"_s);
    EXPECT_EQ(entry.contextLabel(), u"Video"_s);
    EXPECT_EQ(entry.ideaTitleSnapshot(), u"Video"_s);
    EXPECT_EQ(entry.targetTitleSnapshot(), u"Kurgu"_s);
}

TEST_F(TimerHistoryStoreTest, CreatorBlockRecordsShowWhileTheirBlockIsGoneOrStillInTheirIdea)
{
    const qint64 video = data.idea(u"Video"_s);
    const qint64 other = data.idea(u"Diğer"_s);
    const qint64 cut = data.block(video, u"Kurgu"_s);
    const qint64 script = data.block(video, u"Metin"_s);
    data.timeEntry(video, 60, u"[]"_s, u"task"_s, cut);
    // Has no WHERE clause, so it must run while the creator table holds one record. After the next
    // insert it would rename both snapshots.
    db.execute(u"UPDATE creator_time_entries SET target_title_snapshot = 'Kurgu (eski)'"_s);
    data.timeEntry(video, 60, u"[]"_s, u"task"_s, script);
    const qint64 platform = data.platform(u"Kanal"_s);
    insert(u"platform_time_entries"_s, {{u"platform_id"_s, platform},
                                        {u"started_at"_s, u"2024-03-01T08:00:00.000Z"_s},
                                        {u"ended_at"_s, u"2024-03-01T08:30:00.000Z"_s},
                                        {u"duration_seconds"_s, 1800}});

    // The block is gone, but its record stays in the list under the snapshot title.
    db.execute(u"DELETE FROM creator_idea_tasks WHERE id = ?"_s, {cut});
    // This block still exists but now belongs to another idea than its record names, so that
    // record drops out of the list.
    db.execute(u"UPDATE creator_idea_tasks SET idea_id = ? WHERE id = ?"_s, {other, script});
    QStringList listed;
    for (const TimerHistoryEntry &entry : store.list({.limit = 10}))
        listed << entry.identity() + u" "_s + entry.title() + u" / "_s + entry.contextLabel();
    // Both records have id 1, each in its own table, and the type prefix keeps their identities
    // apart.
    EXPECT_EQ(listed, (QStringList{u"creator_task:1 Kurgu (eski) / Video"_s, u"creator_platform:1 Kanal / Orvel Creator"_s}));
}

TEST_F(TimerHistoryStoreTest, SearchFindsTheUsersTextLiterally)
{
    const qint64 report = task(u"Rapor"_s);
    // Most of the notes come in pairs: one contains a character special to LIKE, the other would
    // also match if that character were not escaped. Unescaped, a_b would also find axb, and 100%
    // would also find 100 sayfa.
    const QStringList notes = {u"100% bitti"_s, u"100 sayfa"_s, u"a_b"_s, u"axb"_s, u"c\\d"_s, u"cd"_s, u"Önemli"_s};
    for (const QString &note : notes)
        store.create(draft(TimerRecordType::task, report, 60, note));
    const auto notesFound = [&](const QString &query) {
        QStringList found;
        for (const TimerHistoryEntry &entry : store.list({.query = query, .limit = 100}))
            found << entry.note();
        // The records share one start time, so the result is sorted to keep the check independent
        // of how ties are listed.
        found.sort();
        return found;
    };
    EXPECT_EQ(notesFound(u"100%"_s), QStringList{u"100% bitti"_s});
    EXPECT_EQ(notesFound(u"a_b"_s), QStringList{u"a_b"_s});
    EXPECT_EQ(notesFound(u"c\\d"_s), QStringList{u"c\\d"_s});
    EXPECT_EQ(notesFound(u"  AXB "_s), QStringList{u"axb"_s}); // trimmed, ASCII letters without case
    // A query of spaces is empty after trimming and does not filter.
    EXPECT_EQ(notesFound(u"   "_s).size(), notes.size());
    EXPECT_EQ(notesFound(u"rapor"_s).size(), notes.size()); // the title matches too
}

// Keyset paging over a large history with many equal start times and the same ids in
// every table: every listed record comes exactly once, in order, for each kind of filter.
TEST_F(TimerHistoryStoreTest, KeysetPagesListEveryRecordOnceInOrderUnderEachFilter)
{
    // Spread over five tables this gives 2000 records in each, with the ids 1 to 2000 in each
    // table.
    constexpr int kRecords = 10000;
    const qint64 category = db.insertCategory(u"Kategori"_s);
    const qint64 taskId = task(u"Görev"_s, category);
    const qint64 routineId = routine(u"Rutin"_s);
    const std::vector<qint64> platforms = {data.platform(u"Kanal"_s), data.platform(u"Blog"_s),
                                           data.platform(u"Podcast"_s)};
    const qint64 ideaId = data.idea(u"Fikir"_s);

    // Holds what ordering and filtering need, so the test can work out the right list in memory
    // without asking the store.
    struct Expected {
        QString started;
        QString ended;
        qint64 id;
        QString type;
        QString note;
    };
    std::vector<Expected> records;
    const QStringList tables = {u"time_entries"_s, u"routine_time_entries"_s, u"category_time_entries"_s,
                                u"platform_time_entries"_s, u"creator_time_entries"_s};
    const QStringList types = {u"task"_s, u"routine"_s, u"category"_s, u"creator_platform"_s, u"creator_idea"_s};
    // Inserts directly and in one transaction, because 10000 separate commits would be slow.
    db.database().exclusive([&](SqlConnection &c) {
        SqlTransaction transaction(c);
        // One counter for each table. It confirms that the ids run from 1 without gaps, so the
        // same id really does occur in five tables.
        std::vector<qint64> nextId(5, 1);
        for (int i = 0; i < kRecords; ++i) {
            const int table = i % 5;
            // Seven records share each start minute, so ties are the rule.
            const Instant start = Instant::utc(2024, 1, 1).addSeconds(qint64(i / 7) * 60);
            const QString note = u"not-"_s + QString::number(i % 4);
            SqlRow row{{u"started_at"_s, start.toIsoString()},
                       {u"ended_at"_s, start.addSeconds(1800).toIsoString()},
                       {u"duration_seconds"_s, 1800},
                       {u"note"_s, note}};
            switch (table) {
            case 0: row.set(u"task_id"_s, taskId); break;
            case 1: row.set(u"routine_id"_s, routineId); break;
            case 2: row.set(u"category_id"_s, category); break;
            // Takes the platforms in turn: i = 3, 8 and 13 give index 0, 1 and 2.
            case 3: row.set(u"platform_id"_s, platforms[std::size_t(i / 5 % 3)]); break;
            default:
                row.set(u"target_type"_s, u"idea"_s);
                row.set(u"target_id"_s, ideaId);
                row.set(u"idea_id"_s, ideaId);
            }
            const qint64 id = c.insert(tables[table], row);
            EXPECT_EQ(id, nextId[std::size_t(table)]++);
            records.push_back({start.toIsoString(), start.addSeconds(1800).toIsoString(), id, types[table], note});
        }
        transaction.commit();
    });
    // Latest start first, then larger id, then larger type name. The type is needed because equal
    // ids can meet within one start minute. The store must use this same total order, or a cursor
    // could skip or repeat records.
    std::sort(records.begin(), records.end(), [](const Expected &a, const Expected &b) {
        return std::tie(a.started, a.id, a.type) > std::tie(b.started, b.id, b.type);
    });

    // The range selects by overlap and not by start alone. A record from 04:31 to 05:01 belongs to
    // it, while one from 04:30 to 05:00 just touches the edge and does not.
    const Instant rangeStart = Instant::utc(2024, 1, 1, 5);
    const Instant rangeEnd = Instant::utc(2024, 1, 1, 12);
    const struct {
        const char *name;
        TimerHistoryFilter filter;
        std::function<bool(const Expected &)> keeps;
    } cases[] = {
        {"all", {}, [](const Expected &) { return true; }},
        {"routines", {.recordType = TimerRecordType::routine}, [](const Expected &r) { return r.type == u"routine"_s; }},
        {"range", {.rangeStart = rangeStart, .rangeEnd = rangeEnd},
         [&](const Expected &r) {
             // The texts share one fixed-width UTC format, so comparing them as strings gives the
             // order in time.
             return r.ended > rangeStart.toIsoString() && r.started < rangeEnd.toIsoString();
         }},
        {"search", {.query = u"not-3"_s}, [](const Expected &r) { return r.note == u"not-3"_s; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected;
        for (const Expected &r : records)
            if (c.keeps(r))
                expected << r.type + u":"_s + QString::number(r.id);
        // Pages of 257 end inside groups of equal start times.
        QStringList listed;
        // The paging below changes limit and cursor, so it works on a copy of the case's filter.
        TimerHistoryFilter filter = c.filter;
        filter.limit = 257;
        for (;;) {
            const std::vector<TimerHistoryEntry> page = store.list(filter);
            for (const TimerHistoryEntry &entry : page)
                listed << entry.identity();
            // A short page marks the end. Unfiltered, 38 pages of 257 give 9766 records and the
            // last page has 234. Had the total been a multiple of 257, one more call would return
            // an empty page.
            if (page.size() < 257)
                break;
            // The cursor comes from the last entry received, so the next page begins right behind
            // it even in the middle of equal start times.
            filter.cursor = page.back().cursor();
        }
        // Makes sure that each filter keeps more than one page of records. Otherwise the case
        // would pass without using a cursor.
        EXPECT_GT(expected.size(), 257);
        EXPECT_EQ(listed, expected);
    }

    // The limit is held to 1..2000.
    EXPECT_EQ(store.list({.limit = 0}).size(), 1u);
    EXPECT_EQ(store.list({.limit = -5}).size(), 1u);
    EXPECT_EQ(store.list({.limit = 5000}).size(), 2000u);
    // Overlaps: at most 50, and never the record being edited.
    const Instant from = Instant::utc(2024, 1, 1, 10);
    const std::vector<TimerHistoryEntry> overlaps = store.findOverlaps(from, from.addSeconds(3600), std::nullopt);
    // Records starting from 09:31 to 10:59 overlap this hour, which is 89 minutes with seven
    // records each, or 623. The cap of 50 is therefore what limits the result.
    ASSERT_EQ(overlaps.size(), 50u);
    const std::vector<TimerHistoryEntry> without =
        store.findOverlaps(from, from.addSeconds(3600), overlaps.front().identity());
    // The exclusion takes effect after the cap: 50 records are picked, the excluded one is
    // removed, and no further record fills its place.
    EXPECT_EQ(without.size(), 49u);
    EXPECT_TRUE(std::none_of(without.begin(), without.end(), [&](const TimerHistoryEntry &e) {
        return e.identity() == overlaps.front().identity();
    }));
}

// Platform records are read per platform; past 64 platforms they are read as one table.
TEST_F(TimerHistoryStoreTest, PagesStayCompleteWithManyPlatforms)
{
    // One count on each side of the threshold, so both ways of reading must give the same kind of
    // complete list.
    for (const int platformCount : {2, 70}) {
        SCOPED_TRACE(platformCount);
        // Clears the records of the previous round but keeps its platforms. The second round thus
        // runs with 72 platforms in the table.
        db.execute(u"DELETE FROM platform_time_entries"_s);
        QStringList expected;
        db.database().exclusive([&](SqlConnection &c) {
            SqlTransaction transaction(c);
            std::vector<qint64> ids;
            for (int p = 0; p < platformCount; ++p)
                ids.push_back(c.insert(u"creator_platforms"_s, {{u"name"_s, u"P"_s + QString::number(p)},
                                                                {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s}}));
            // 210 records over 90 start minutes put two or three on each minute, so pages of 25
            // can end inside a tie. With 70 platforms, i * 7 % 70 reaches ten of them and the
            // others stay without records.
            for (int i = 0; i < 210; ++i) {
                const Instant start = Instant::utc(2024, 2, 1).addSeconds(qint64(i % 90) * 60);
                const qint64 id = c.insert(u"platform_time_entries"_s,
                                           {{u"platform_id"_s, ids[std::size_t(i * 7 % platformCount)]},
                                            {u"started_at"_s, start.toIsoString()},
                                            {u"ended_at"_s, start.addSeconds(60).toIsoString()},
                                            {u"duration_seconds"_s, 60}});
                // The id is padded to four digits so that sorting as text matches sorting by
                // number. Without it, 9 would sort above 10.
                expected << start.toIsoString() + u"/"_s + QString::number(id).rightJustified(4, u'0');
            }
            transaction.commit();
        });
        // Descending order puts the latest start first and, for equal starts, the larger id first.
        std::sort(expected.begin(), expected.end(), std::greater<>());
        QStringList listed;
        TimerHistoryFilter filter{.limit = 25};
        for (;;) {
            const std::vector<TimerHistoryEntry> page = store.list(filter);
            for (const TimerHistoryEntry &entry : page)
                listed << entry.startedAtText() + u"/"_s + QString::number(entry.id()).rightJustified(4, u'0');
            if (page.size() < 25)
                break;
            filter.cursor = page.back().cursor();
        }
        EXPECT_EQ(listed, expected);
    }
}

TEST_F(TimerHistoryStoreTest, OverlapsLeaveOutRecordsThatOnlyTouchTheSpan)
{
    const qint64 report = task(u"Rapor"_s);
    const TimerHistoryEntry nineToTen = store.create(draft(TimerRecordType::task, report));
    TimerRecordDraft later = draft(TimerRecordType::task, report);
    // Starts at the very moment the first record ends, so the two touch but share no time.
    later.startedAt = Instant::utc(2024, 3, 4, 10);
    later.endedAt = Instant::utc(2024, 3, 4, 11);
    const TimerHistoryEntry tenToEleven = store.create(later);

    const auto identities = [&](const Instant &from, const Instant &to, std::optional<QString> excluding = {}) {
        QStringList found;
        for (const TimerHistoryEntry &entry : store.findOverlaps(from, to, excluding))
            found << entry.identity();
        return found;
    };
    // The later record ends at 11:00, exactly where this span starts, so nothing overlaps.
    EXPECT_EQ(identities(Instant::utc(2024, 3, 4, 11), Instant::utc(2024, 3, 4, 12)), QStringList());
    // The span covers the second half of the first record and the first half of the second. The
    // later start is listed first.
    EXPECT_EQ(identities(Instant::utc(2024, 3, 4, 9, 30), Instant::utc(2024, 3, 4, 10, 30)),
              (QStringList{tenToEleven.identity(), nineToTen.identity()}));
    // Leaving out one identity is what an editor needs, since a record being edited would
    // otherwise overlap itself.
    EXPECT_EQ(identities(Instant::utc(2024, 3, 4, 9, 30), Instant::utc(2024, 3, 4, 10, 30), tenToEleven.identity()),
              QStringList{nineToTen.identity()});
}

TEST_F(TimerHistoryStoreTest, TrashFiltersReadTheWholeTrashInBatchesAndPage)
{
    db.database().exclusive([&](SqlConnection &c) {
        SqlTransaction transaction(c);
        for (int i = 0; i < 450; ++i) {
            // Matches i = 7, 157 and 307, which become the record ids 8, 158 and 308. They lie far
            // apart, so a search that looked at just the newest rows would miss some.
            const QString note = i % 150 == 7 ? u"Bulunacak"_s : u"sıradan"_s;
            // Written as a minimal payload without source, sync_id, context label or attributions,
            // so the test also shows that absent keys are tolerated.
            c.insert(u"timer_entry_trash"_s,
                     {{u"record_type"_s, u"category"_s},
                      {u"payload_json"_s,
                       u"{\"id\":%1,\"record_type\":\"category\",\"target_id\":1,\"title\":\"K\","
                       "\"started_at\":\"2024-03-01T09:00:00.000Z\",\"ended_at\":\"2024-03-01T10:00:00.000Z\","
                       "\"duration_seconds\":60,\"note\":\"%2\"}"_s.arg(i + 1)
                           .arg(note)},
                      {u"deleted_at"_s, Instant::utc(2024, 3, 1).addSeconds(i).toIsoString()}});
        }
        transaction.commit();
    });
    // The query is trimmed and matched without regard to the case of ASCII letters.
    const std::vector<TimerTrashEntry> found = store.listTrash({.query = u" bulunacak "_s, .limit = 10});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].entry().id(), 308); // the most recently deleted first
    EXPECT_EQ(found[2].entry().id(), 8);
    EXPECT_EQ(found[0].entry().source(), TimerRecordSource::timer); // no source: a timer record
    EXPECT_EQ(found[0].entry().title(), u"K"_s);
    EXPECT_TRUE(store.listTrash({.query = u"yok"_s, .limit = 10}).empty());
    // The payload's span ends at 10:00, exactly where the range starts, and the deletions lie
    // between 00:00:00 and 00:07:29, so nothing falls into the range.
    EXPECT_TRUE(store.listTrash({.rangeStart = Instant::utc(2024, 3, 1, 10), .limit = 10}).empty());

    // With three matches and a limit of two, the first page holds 308 and 158, and the cursor
    // leads to 8. The limit counts matches and not the rows examined.
    TimerHistoryFilter filter{.query = u"bulunacak"_s, .limit = 2};
    const std::vector<TimerTrashEntry> first = store.listTrash(filter);
    ASSERT_EQ(first.size(), 2u);
    filter.cursor = first.back().cursor();
    const std::vector<TimerTrashEntry> second = store.listTrash(filter);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.front().entry().id(), 8);
    // A limit of zero is raised to one, as in the list of live records.
    EXPECT_EQ(store.listTrash({.limit = 0}).size(), 1u);
    EXPECT_EQ(store.listTrash({.limit = 9999}).size(), 450u);
}

} // namespace
} // namespace orvel
