/*
 * Tests the last step of a timer session: commit writes a time entry for the measured work and
 * removes the active_timer row, both or neither. A test normally creates a target, writes the
 * running row with startRow, builds a matching request with session, and commits it. It then
 * checks the entry tables and the timer row together, because either one alone could hide half a
 * commit. The row in the database must still match the request, so the helpers take the start time
 * from one shared constant.
 */
#include "services/focus_timer/focus_timer_session_committer.h"

#include "core/utils/fault_point.h"
#include "data/planner_test_database.h"
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_active_timer_store.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The microseconds matter: the entry must keep this text exactly, and one test changes the row to
// the same second without them to act as a different session.
const QString kStartedAt = u"2024-03-04T10:00:00.000123Z"_s;
// Compared with the whole error text, so a change of wording in the committer has to be made here
// as well.
const QString kChanged = u"Kronometrenin aktif kaydı başka bir işlemde değişti; oturum kaydedilemedi."_s;

class SessionCommitterTest : public ::testing::Test {
protected:
    // Fault points are reached through static calls and not through the fixture, so one left armed
    // could fire in a later test.
    void TearDown() override { FaultPoints::clear(); }

    qint64 insert(const QString &table, const SqlRow &row) { return data.insert(table, row); }
    qint64 task()
    {
        return insert(u"tasks"_s, {{u"title"_s, u"Rapor"_s},
                                   {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                   {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    qint64 routine()
    {
        return insert(u"routines"_s, {{u"title"_s, u"Spor"_s}, {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    // The running session's row, as the controller wrote it at the start.
    void startRow(TimerRecordType type, qint64 targetId)
    {
        // Uses the fixed id 1. Tests that start several sessions in a loop therefore depend on the
        // commit having removed the row, or delete it themselves first.
        db.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, last_observed_at) "
                   "VALUES (1, ?, ?, ?, ?)"_s,
                   {toCode(type), targetId, kStartedAt, kStartedAt});
    }
    // A session of `seconds` measured work; its end lies further than that from its start.
    static FocusTimerSessionCommitRequest session(TimerRecordType type, qint64 targetId, qint64 seconds)
    {
        FocusTimerSessionCommitRequest request;
        request.recordType = type;
        request.targetId = targetId;
        request.startedAtText = kStartedAt;
        request.startedAt = Instant::parse(kStartedAt);
        // The end lies five seconds beyond the measured work, so an entry that took its duration
        // from the two times would be caught: 125 seconds of work end 130 seconds after the start.
        request.endedAt = request.startedAt.addSeconds(seconds + 5);
        request.durationSeconds = seconds;
        return request;
    }
    std::vector<SqlRow> rowsOf(const QString &table) { return db.query(u"SELECT * FROM "_s + table); }
    // Lists the tables that entries() adds up and that the loop over all kinds empties. An entry
    // table missing here would let a stray row go unnoticed.
    static const QStringList &entryTables()
    {
        static const QStringList tables{u"time_entries"_s, u"routine_time_entries"_s, u"category_time_entries"_s,
                                        u"creator_time_entries"_s, u"platform_time_entries"_s};
        return tables;
    }
    // The time entries of every kind.
    qint64 entries()
    {
        qint64 total = 0;
        for (const QString &table : entryTables())
            total += db.count(u"SELECT COUNT(*) FROM "_s + table);
        return total;
    }
    qint64 timerRows() { return db.count(u"SELECT COUNT(*) FROM active_timer"_s); }

    // The order matters: data, store and committer are built from db, and the committer also from
    // store, so they are declared after what they use and destroyed before it.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteActiveTimerStore store{db.database()};
    SqliteFocusTimerSessionCommitter committer{db.database(), store};
};

TEST_F(SessionCommitterTest, ATaskSessionBecomesOneTimeEntryAndTheRowGoes)
{
    const qint64 report = task();
    const qint64 category = db.insertCategory(u"İş"_s);
    const qint64 platform = data.platform(u"Blog"_s);
    startRow(TimerRecordType::task, report);
    FocusTimerSessionCommitRequest request = session(TimerRecordType::task, report, 125);
    // Category and platform come from the request as they were at the start; the task created
    // above has neither, so the values in the entry cannot have come from the task.
    request.categoryIdAtStart = category;
    request.platformIdAtStart = platform;

    committer.commit(request);

    const std::vector<SqlRow> rows = rowsOf(u"time_entries"_s);
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow &entry = rows.front();
    EXPECT_EQ(entry.integer(u"task_id"_s), report);
    EXPECT_EQ(entry.text(u"started_at"_s), kStartedAt);
    // 10:00:00.000123 plus 125 + 5 seconds gives 10:02:10.000123, with the fraction kept. The
    // duration below stays 125.
    EXPECT_EQ(entry.text(u"ended_at"_s), u"2024-03-04T10:02:10.000123Z"_s);
    EXPECT_EQ(entry.integer(u"duration_seconds"_s), 125);
    EXPECT_EQ(entry.integer(u"category_id"_s), category);
    EXPECT_EQ(entry.integer(u"platform_id"_s), platform);
    EXPECT_EQ(entry.value(u"note"_s), SqlValue(u""_s));
    EXPECT_EQ(entry.text(u"source"_s), u"timer"_s);
    // Filled on insert like the table's other entries, so sync and history know it.
    EXPECT_FALSE(entry.text(u"sync_id"_s).isEmpty());
    EXPECT_EQ(timerRows(), 0);
}

TEST_F(SessionCommitterTest, EveryKindWritesItsOwnTable)
{
    // Created before the table of cases because the block needs an idea to belong to, and the idea
    // is itself one of the targets.
    const qint64 idea = data.idea(u"Video"_s);
    struct Case {
        TimerRecordType type;
        qint64 targetId;
        const char *table;
        const char *targetColumn;
    };
    // An idea and a creator task share one table and one target column; the other kinds have a
    // table of their own.
    const Case cases[] = {
        {TimerRecordType::task, task(), "time_entries", "task_id"},
        {TimerRecordType::routine, routine(), "routine_time_entries", "routine_id"},
        {TimerRecordType::category, db.insertCategory(u"Ev"_s), "category_time_entries", "category_id"},
        {TimerRecordType::creatorIdea, idea, "creator_time_entries", "target_id"},
        {TimerRecordType::creatorTask, data.block(idea, u"Senaryo"_s), "creator_time_entries", "target_id"},
        {TimerRecordType::creatorPlatform, data.platform(u"Podcast"_s), "platform_time_entries", "platform_id"},
    };
    for (const Case &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        SCOPED_TRACE(toCode(c.type).toStdString());
        // Empties all entry tables and not just the one under test, so the total of 1 below also
        // proves that nothing was written to another table.
        for (const QString &entryTable : entryTables())
            db.execute(u"DELETE FROM "_s + entryTable);
        startRow(c.type, c.targetId);
        FocusTimerSessionCommitRequest request = session(c.type, c.targetId, 30);
        // Set for every kind, so the kinds that are not creator work must still end up in their
        // own table with an idea id present.
        request.creatorIdeaId = idea;

        committer.commit(request);

        const std::vector<SqlRow> rows = rowsOf(table);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().integer(QString::fromLatin1(c.targetColumn)), c.targetId);
        EXPECT_EQ(rows.front().integer(u"duration_seconds"_s), 30);
        EXPECT_EQ(rows.front().text(u"source"_s), u"timer"_s);
        EXPECT_FALSE(rows.front().text(u"sync_id"_s).isEmpty());
        EXPECT_EQ(entries(), 1);
        EXPECT_EQ(timerRows(), 0);
    }
}

TEST_F(SessionCommitterTest, ARoutineSessionSplitsItsSecondsOverTheDistinctPlatforms)
{
    const qint64 workout = routine();
    // The priorities 4, 1 and 2 differ on purpose from an even split: shares weighted by them
    // would be about 5.7, 1.4 and 2.9 seconds.
    const qint64 blog = data.platform(u"Blog"_s, std::nullopt, 4);
    const qint64 video = data.platform(u"Video"_s, std::nullopt, 1);
    const qint64 podcast = data.platform(u"Podcast"_s, std::nullopt, 2);
    startRow(TimerRecordType::routine, workout);
    FocusTimerSessionCommitRequest request = session(TimerRecordType::routine, workout, 10);
    // The attributions go in with 0 seconds; the committer fills in the shares.
    request.creatorPlatformAttributions = {
        {blog, u"Blog"_s, 4, 0}, {video, u"Video"_s, 1, 0}, {podcast, u"Podcast"_s, 2, 0}};

    committer.commit(request);

    // 10 seconds over three platforms is 3 each with 1 left over, which goes to the first, so the
    // shares are 4, 3 and 3 and add up to 10 again. The list keeps the order of the request. The
    // comparison is on the stored text, so key order and spacing count too.
    EXPECT_EQ(db.value(u"SELECT platform_attributions FROM routine_time_entries"_s).toText(),
              u"[{\"platformId\":%1,\"name\":\"Blog\",\"priority\":4,\"seconds\":4},"
              "{\"platformId\":%2,\"name\":\"Video\",\"priority\":1,\"seconds\":3},"
              "{\"platformId\":%3,\"name\":\"Podcast\",\"priority\":2,\"seconds\":3}]"_s.arg(blog)
                  .arg(video)
                  .arg(podcast));
}

TEST_F(SessionCommitterTest, CreatorEntriesNameTheirIdeaAndTargetEvenWithoutTitles)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 block = data.block(idea, u"Senaryo"_s);
    struct Case {
        const char *name;
        TimerRecordType type;
        qint64 targetId;
        std::optional<QString> ideaTitle;
        std::optional<QString> targetTitle;
        QString storedTargetType;
        QString storedIdeaTitle;
        QString storedTargetTitle;
    };
    // Without titles the entry gets fixed fallback texts, one for the idea and another for the
    // target. The stored type is "idea" or "task", and for an idea session the target id and the
    // idea id are the same.
    const Case cases[] = {
        {"an idea without titles", TimerRecordType::creatorIdea, idea, std::nullopt, std::nullopt, u"idea"_s,
         u"İçerik fikri"_s, u"İçerik çalışması"_s},
        {"a block with its titles", TimerRecordType::creatorTask, block, u"Video"_s, u"Senaryo"_s, u"task"_s,
         u"Video"_s, u"Senaryo"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases write to this table, so the first entry has to go before the second is
        // counted.
        db.execute(u"DELETE FROM creator_time_entries"_s);
        startRow(c.type, c.targetId);
        FocusTimerSessionCommitRequest request = session(c.type, c.targetId, 60);
        request.creatorIdeaId = idea;
        request.creatorIdeaTitleSnapshot = c.ideaTitle;
        request.targetTitle = c.targetTitle;

        committer.commit(request);

        const std::vector<SqlRow> rows = rowsOf(u"creator_time_entries"_s);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().text(u"target_type"_s), c.storedTargetType);
        EXPECT_EQ(rows.front().integer(u"target_id"_s), c.targetId);
        EXPECT_EQ(rows.front().integer(u"idea_id"_s), idea);
        EXPECT_EQ(rows.front().text(u"idea_title_snapshot"_s), c.storedIdeaTitle);
        EXPECT_EQ(rows.front().text(u"target_title_snapshot"_s), c.storedTargetTitle);
    }
}

TEST_F(SessionCommitterTest, ASessionUnderOneSecondLeavesNoEntryButRemovesTheRow)
{
    const qint64 report = task();
    startRow(TimerRecordType::task, report);

    // The request still spans five seconds from start to end; the measured duration of 0 is what
    // decides that no entry is written.
    committer.commit(session(TimerRecordType::task, report, 0));

    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(timerRows(), 0);
}

TEST_F(SessionCommitterTest, ARowThatChangedElsewhereFailsTheCommitAndKeepsNoEntry)
{
    const qint64 report = task();
    struct Case {
        const char *name;
        QString rowChange; // SQL run on the row after the session was handed over
        qint64 rowsLeft;
    };
    // Covers a missing row, a different start time and a different target. The last case keeps the
    // start time, so matching on that alone would not be enough.
    const Case cases[] = {
        {"deleted meanwhile", u"DELETE FROM active_timer"_s, 0},
        {"restarted meanwhile", u"UPDATE active_timer SET started_at = '2024-03-04T10:00:00.000Z'"_s, 1},
        {"moved to another task", u"UPDATE active_timer SET target_id = target_id + 1"_s, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed commit leaves the row in place, so the one from the previous case must be
        // removed before startRow inserts again.
        db.execute(u"DELETE FROM active_timer"_s);
        startRow(TimerRecordType::task, report);
        db.execute(c.rowChange);
        // Taken after the change, so the comparison at the end proves that the failed commit left
        // the other session's row exactly as it found it.
        const std::vector<SqlRow> before = rowsOf(u"active_timer"_s);

        EXPECT_EQ(testing::errorMessageOf<StateError>(
                      [&] { committer.commit(session(TimerRecordType::task, report, 125)); }),
                  kChanged);
        EXPECT_EQ(entries(), 0);
        EXPECT_EQ(timerRows(), c.rowsLeft);
        EXPECT_EQ(rowsOf(u"active_timer"_s), before);
    }
}

TEST_F(SessionCommitterTest, AFaultBetweenTheEntryAndTheRowDeleteKeepsNeither)
{
    const qint64 report = task();
    startRow(TimerRecordType::task, report);
    // Fires after the entry has been inserted and before the timer row is deleted, so the entry
    // must be rolled back. The second commit below runs without disarming anything, which relies
    // on the fault firing once.
    FaultPoints::arm(u"timer-commit.before-row-delete"_s, FaultAction::throwError);

    EXPECT_THROW(committer.commit(session(TimerRecordType::task, report, 125)), StateError);

    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(timerRows(), 1);
    // The session is still there to be committed once the fault is gone.
    committer.commit(session(TimerRecordType::task, report, 125));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(timerRows(), 0);
}

} // namespace
} // namespace orvel
