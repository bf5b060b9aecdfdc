/*
 * Exercises the life of recurring task occurrences: completing, skipping and reopening them, and
 * the walk that looks for the next day to open. Completing or skipping one day writes a token or
 * an override, then examines the following days in order and either creates the next task and
 * moves the series' current day, or archives the series. Reopening undoes that step if the next
 * occurrence was left alone. Many tests change rows through raw SQL to reach states the store's
 * own calls would not produce, then compare rows, refusal messages, and counts of written rows or
 * traced statements.
 */
#include "core/utils/time_zone_test_support.h"
#include "data/repositories/sqlite_daily_record_repository.h"
#include "data/repositories/task_recurrence_store_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::newTask;
using testing::utcDay;

// Every statement the writer connection starts while it is alive, by its SQL text, with the
// values of the task-row reads bound in.
class StatementLog {
public:
    // The connection keeps a raw pointer to this object as callback context, so the log has to
    // stay at its address and be destroyed before the database. SQLite holds one trace callback
    // per connection: a second log on the same one would replace the first.
    explicit StatementLog(AppDatabase &database) : _database(database)
    {
        _database.exclusive([this](SqlConnection &db) {
            sqlite3_trace_v2(db.nativeHandle(), SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
        });
    }
    ~StatementLog()
    {
        // A zero mask with a null callback turns tracing off, so that later statements do not call
        // into a destroyed log.
        _database.exclusive([](SqlConnection &db) { sqlite3_trace_v2(db.nativeHandle(), 0, nullptr, nullptr); });
    }
    qint64 countContaining(const QString &fragment) const
    {
        return std::count_if(statements.begin(), statements.end(), [&](const QString &sql) { return sql.contains(fragment); });
    }

    QStringList statements;
    QStringList expanded;

private:
    static int onStatement(unsigned, void *context, void *statement, void *sql)
    {
        auto *log = static_cast<StatementLog *>(context);
        const QString text = QString::fromUtf8(static_cast<const char *>(sql));
        if (text.startsWith(QStringLiteral("--")))
            return 0; // a trigger's body, not a statement of the store
        log->statements << text;
        // The expanded text is allocated by SQLite and must be released with sqlite3_free. It is
        // null when memory runs out or the text exceeds the length limit; the statement is then
        // still in statements but absent from expanded, so the two lists need not line up by
        // index.
        if (char *bound = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement))) {
            log->expanded << QString::fromUtf8(bound);
            sqlite3_free(bound);
        }
        return 0;
    }

    AppDatabase &_database;
};

class TaskRecurrenceOccurrenceTest : public testing::TaskRecurrenceStoreTest {
protected:
    // A daily series from 2024-03-04; its first occurrence task.
    Task dailySeries(TaskRecurrenceTemplateFields fields = {}, std::optional<const char *> end = std::nullopt)
    {
        // Without an end the schedule is open, so a series ends only through a stop, an edit scope
        // or the walk's limit. Passing "2024-03-04" as the end makes the first occurrence also the
        // last.
        return store.createSeries(daily("2024-03-04", end), plan(std::move(fields)));
    }
    using Record = testing::PlannerTestDatabase::DayRecord;
    QString statusOf(qint64 taskId) { return taskRow(taskId).text(QStringLiteral("status")); }
};

TEST_F(TaskRecurrenceOccurrenceTest, CompletingTheCurrentOccurrenceMaterializesTheNextDay)
{
    const Task first = dailySeries({.isMeaningful = true});
    const qint64 seriesId = *first.recurrenceSeriesId();
    // Focus is set directly in the row so that the check below can show completion clearing it.
    db.execute(QStringLiteral("UPDATE tasks SET is_current_focus = 1 WHERE id = ?"), {*first.id()});

    const RecurrenceCompletionResult result = store.completeOccurrence(*first.id());
    EXPECT_EQ(result.task.status(), TaskStatus::completed);
    EXPECT_EQ(result.task.completedAt(), now);
    // The returned task must match what a fresh read gives, so callers can use it without loading
    // the row again.
    EXPECT_EQ(result.task.fields(), tasks.findById(*first.id())->fields());
    const SqlRow completed = taskRow(*first.id());
    EXPECT_EQ(completed.text(QStringLiteral("completed_at")), QStringLiteral("2024-03-05T12:00:00.000Z"));
    EXPECT_EQ(completed.integer(QStringLiteral("is_current_focus")), 0);

    const std::optional<qint64> next = taskOn(seriesId, "2024-03-05");
    ASSERT_TRUE(next);
    // The identity is built from the series' sync id and the day, with nothing random in it, which
    // is why generating the same day again gives the same task identity.
    EXPECT_EQ(taskRow(*next).text(QStringLiteral("sync_id")),
              QStringLiteral("task-rec-task-v1:") + seriesSyncId(seriesId) + QStringLiteral(":2024-03-05"));
    EXPECT_EQ(taskRow(*next).text(QStringLiteral("status")), QStringLiteral("active"));
    EXPECT_EQ(currentDay(seriesId), QStringLiteral("2024-03-05"));
    const auto token = db.query(QStringLiteral("SELECT * FROM task_recurrence_completion_tokens"));
    ASSERT_EQ(token.size(), 1u);
    // The token is keyed by the day the occurrence belongs to, the 4th, and not by the day it was
    // completed, the 5th.
    EXPECT_EQ(token.front().text(QStringLiteral("occurrence_date")), QStringLiteral("2024-03-04"));
    EXPECT_EQ(token.front().text(QStringLiteral("completed_at")), QStringLiteral("2024-03-05T12:00:00.000Z"));
    EXPECT_EQ(token.front().text(QStringLiteral("sync_id")).size(), 36);

    // A repeated completion is refused before anything is written, so the day keeps exactly one
    // token.
    EXPECT_EQ(db.rowsWrittenBy([&] {
        EXPECT_EQ(errorMessageOf<StateError>([&] { store.completeOccurrence(*first.id()); }),
                  QStringLiteral("Bu tekrar oluşumu zaten tamamlandı."));
    }),
              0);
    EXPECT_EQ(tokens(seriesId), 1);
}

TEST_F(TaskRecurrenceOccurrenceTest, LifecycleRefusalsWriteNothing)
{
    const Task first = dailySeries();
    const Task plain = tasks.create(newTask(QStringLiteral("plain")));
    const Task skipped = dailySeries({.title = QStringLiteral("skipped")});
    store.skipOccurrence(*skipped.id(), RecurrenceEditScope::single);
    // The timer measures the open next occurrence of a completed one.
    const Task done = dailySeries({.title = QStringLiteral("timed")});
    store.completeOccurrence(*done.id());
    const qint64 timedSeries = *done.recurrenceSeriesId();
    // Completing the 4th opened the 5th, and the timer runs on that new task. The guard therefore
    // has to cover calls aimed at the 5th itself as well as calls on the 4th or on the series that
    // would archive or delete it.
    const qint64 timed = *taskOn(timedSeries, "2024-03-05");
    db.startTimerOn(QStringLiteral("task"), timed);
    const Task untimed = dailySeries({.title = QStringLiteral("untimed")});
    // A completed status without a completion time cannot be reached through completeOccurrence,
    // which sets both, so the row is edited by hand.
    db.execute(QStringLiteral("UPDATE tasks SET status = 'completed', completed_at = NULL WHERE id = ?"), {*untimed.id()});
    const QString guard =
        QStringLiteral("Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun.");
    // The calls capture the local tasks and ids by reference, which works because they run inside
    // this test body.
    const struct {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"completing a missing task", [&] { store.completeOccurrence(99); }, QStringLiteral("99 kimlikli görev bulunamadı.")},
        {"completing a plain task", [&] { store.completeOccurrence(*plain.id()); },
         QStringLiteral("Görev bir tekrar serisine bağlı değil.")},
        {"completing a skipped occurrence", [&] { store.completeOccurrence(*skipped.id()); },
         QStringLiteral("Arşivlenmiş tekrar oluşumu tamamlanamaz.")},
        {"completing the timed occurrence", [&] { store.completeOccurrence(timed); }, guard},
        {"reopening an open occurrence", [&] { store.reopenOccurrence(*first.id()); },
         QStringLiteral("Yalnız tamamlanmış tekrar oluşumu yeniden açılır.")},
        {"reopening a completion without its time", [&] { store.reopenOccurrence(*untimed.id()); },
         QStringLiteral("Yalnız tamamlanmış tekrar oluşumu yeniden açılır.")},
        {"reopening when the timed occurrence would be discarded", [&] { store.reopenOccurrence(*done.id()); }, guard},
        {"skipping the timed occurrence", [&] { store.skipOccurrence(timed, RecurrenceEditScope::all); }, guard},
        {"skipping overdue days up to the timed occurrence",
         [&] { store.skipOverdueOccurrences(timedSeries, utcDay("2024-04-01")); }, guard},
        {"skipping overdue days of a missing series", [&] { store.skipOverdueOccurrences(77, utcDay("2024-04-01")); },
         QStringLiteral("77 kimlikli tekrar serisi bulunamadı.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The message check sits inside the row counter, so each refusal is shown both to give its
        // own message and to come before the first write.
        EXPECT_EQ(db.rowsWrittenBy([&] { EXPECT_EQ(errorMessageOf<StateError>(c.call), c.message); }), 0);
    }
}

// Each candidate day counts when it is examined, the one that succeeds included, so 255
// skipped days still reach the day after them and 256 do not.
TEST_F(TaskRecurrenceOccurrenceTest, TheWalkExaminesAtMost256CandidateDays)
{
    for (const int skipped : {255, 256}) {
        SCOPED_TRACE(skipped);
        const Task first = dailySeries();
        const qint64 seriesId = *first.recurrenceSeriesId();
        // The two rounds use separate series in one database. With 255 skips the 256th candidate,
        // 2024-11-15, is free and gets its task. With 256 skips that candidate is skipped too and
        // the walk gives up before reaching 2024-11-16.
        skipDaysAfter(seriesId, "2024-03-04", skipped);
        const RecurrenceCompletionResult result = store.completeOccurrence(*first.id());
        EXPECT_EQ(result.task.status(), TaskStatus::completed); // the series may end, the completion stands
        const QString dayAfter = dateKey(utcDay("2024-03-04").date().addDays(skipped + 1));
        if (skipped == 255) {
            EXPECT_TRUE(taskOn(seriesId, qPrintable(dayAfter)));
            EXPECT_EQ(currentDay(seriesId), dayAfter);
            EXPECT_FALSE(isArchived(seriesId));
        } else {
            EXPECT_FALSE(taskOn(seriesId, qPrintable(dayAfter)));
            // When no next day is found the current day stays on the completed one; only the
            // archive flag shows that the series ended.
            EXPECT_EQ(currentDay(seriesId), QStringLiteral("2024-03-04"));
            EXPECT_TRUE(isArchived(seriesId));
        }
    }
}

// Days whose task row is already closed cost the walk all four of its reads, so 300 of them
// show the bound: 256 candidates, the stop boundary read for each, 1,024 reads, then the end.
TEST_F(TaskRecurrenceOccurrenceTest, TheWalkReadsTheStopBoundaryForEveryCandidateAndAtMost1024Times)
{
    const Task first = dailySeries();
    const qint64 seriesId = *first.recurrenceSeriesId();
    // The rows run from 2024-03-05 to 2024-12-29, well past the 256th candidate, so the walk ends
    // because of its limit and not because it ran out of closed days. They have no tokens or
    // overrides, so no earlier read can reject a day before the task row is read.
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                              "INSERT INTO tasks (title, status, created_at, updated_at, recurrence_series_id, "
                              "recurrence_occurrence_date) SELECT 'done', 'completed', ?, ?, ?, date('2024-03-04', "
                              "'+' || i || ' days') FROM n"),
               {kStamp, kStamp, seriesId});
    // Tracing starts after the setup, so the counts cover the completion alone.
    StatementLog log(db.database());
    store.completeOccurrence(*first.id());

    EXPECT_EQ(log.countContaining(QStringLiteral("operation = 'stop'")), 256);
    EXPECT_EQ(log.countContaining(QStringLiteral("operation = 'skip'")), 256);
    EXPECT_EQ(log.countContaining(QStringLiteral("FROM task_recurrence_completion_tokens WHERE")), 256);
    // The four fragments pick out the four reads made per candidate: stop, skip, token and task
    // row. The first three give 3 × 256 = 768, so the total of 1024 leaves 256 for the task row.
    // Rewording one of these queries in the store changes what the fragments match.
    const qint64 walkReads = log.countContaining(QStringLiteral("operation = 'stop'"))
        + log.countContaining(QStringLiteral("operation = 'skip'"))
        + log.countContaining(QStringLiteral("FROM task_recurrence_completion_tokens WHERE"))
        + log.countContaining(QStringLiteral("recurrence_occurrence_date = ? LIMIT 1"));
    EXPECT_EQ(walkReads, 1024);
    // The last day looked at is the 256th after the completed one.
    QStringList taskReads = log.expanded.filter(QStringLiteral("recurrence_occurrence_date = '"));
    ASSERT_FALSE(taskReads.isEmpty());
    EXPECT_TRUE(taskReads.last().contains(QStringLiteral("'2024-11-15'"))) << taskReads.last().toStdString();
    EXPECT_TRUE(isArchived(seriesId));
}

TEST_F(TaskRecurrenceOccurrenceTest, TheWalkEndsAtTheEarliestFutureStop)
{
    const Task first = dailySeries();
    const qint64 seriesId = *first.recurrenceSeriesId();
    skipDaysAfter(seriesId, "2024-03-04", 2);
    // The later stop is inserted first, so a walk that took the first row found would run on to
    // the 9th. The 5th and 6th are skipped, and the 7th is the first candidate at the earlier
    // stop.
    db.execute(QStringLiteral("INSERT INTO task_recurrence_overrides (series_id, occurrence_date, scope, operation, "
                              "created_at, updated_at, sync_id) VALUES (?, '2024-03-09', 'future', 'stop', ?, ?, 'late'), "
                              "(?, '2024-03-07', 'future', 'stop', ?, ?, 'early')"),
               {seriesId, kStamp, kStamp, seriesId, kStamp, kStamp});
    store.completeOccurrence(*first.id());
    EXPECT_FALSE(taskOn(seriesId, "2024-03-07"));
    // The completed first occurrence is the only task; neither the stop day nor a day after it was
    // created.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 1);
    EXPECT_TRUE(isArchived(seriesId));

    // The schedule's last occurrence has nothing after it: the series ends too.
    const Task last = dailySeries({.title = QStringLiteral("son")}, "2024-03-04");
    store.completeOccurrence(*last.id());
    EXPECT_TRUE(isArchived(*last.recurrenceSeriesId()));
}

// A day that has a token is never generated again, even when its completed task row is gone.
TEST_F(TaskRecurrenceOccurrenceTest, ADayWithATokenIsNotMaterialisedAgain)
{
    const Task first = dailySeries();
    const qint64 seriesId = *first.recurrenceSeriesId();
    store.completeOccurrence(*first.id());
    const qint64 second = *taskOn(seriesId, "2024-03-05");
    store.completeOccurrence(second);
    // Only the task row goes; the token for the 5th stays and is now the sole trace that the day
    // was done.
    db.execute(QStringLiteral("DELETE FROM tasks WHERE id = ?"), {second});
    const qint64 third = *taskOn(seriesId, "2024-03-06");
    db.execute(QStringLiteral("UPDATE tasks SET status = 'archived' WHERE id = ?"), {third});
    // A single skip of the first day walks from it again: the 5th has a token, the 6th a closed row.
    db.execute(QStringLiteral("UPDATE tasks SET status = 'active', completed_at = NULL WHERE id = ?"), {*first.id()});
    EXPECT_EQ(dateKey(*store.skipOccurrence(*first.id(), RecurrenceEditScope::single)->recurrenceOccurrenceDate()),
              QStringLiteral("2024-03-07"));
    // The 5th was passed over because of its token, not filled in again although its row is
    // missing.
    EXPECT_FALSE(taskOn(seriesId, "2024-03-05"));
}

TEST_F(TaskRecurrenceOccurrenceTest, SkipScopesWriteTheirOverrideAndArchiveTheOccurrence)
{
    // Single records a skip and moves on to the next day. Future records a stop at this day and
    // ends the series. All ends the series without writing an override. Each expected line reads
    // as date, scope, operation and snapshot.
    const struct {
        const char *name;
        RecurrenceEditScope scope;
        QStringList overrides;
        std::optional<const char *> next;
    } cases[] = {
        {"single", RecurrenceEditScope::single, {QStringLiteral("2024-03-04 single skip {}")}, "2024-03-05"},
        {"future", RecurrenceEditScope::future, {QStringLiteral("2024-03-04 future stop {}")}, std::nullopt},
        {"all", RecurrenceEditScope::all, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Task first = dailySeries({.status = TaskStatus::planned});
        const qint64 seriesId = *first.recurrenceSeriesId();
        const std::optional<Task> next = store.skipOccurrence(*first.id(), c.scope);
        EXPECT_EQ(overrides(seriesId), c.overrides);
        const SqlRow skipped = taskRow(*first.id());
        EXPECT_EQ(skipped.text(QStringLiteral("status")), QStringLiteral("archived"));
        // The earlier status is kept beside the archived one; the series starts as planned so that
        // a hard-coded active would be noticed.
        EXPECT_EQ(skipped.text(QStringLiteral("status_before_archive")), QStringLiteral("planned"));
        EXPECT_EQ(next.has_value(), c.next.has_value());
        if (c.next) {
            EXPECT_EQ(next->id(), taskOn(seriesId, *c.next));
            EXPECT_EQ(currentDay(seriesId), QString::fromLatin1(*c.next));
        }
        // The series is archived exactly when the skip returns no next occurrence.
        EXPECT_EQ(isArchived(seriesId), !c.next);
    }
}

// A single skip's identity, checked against a digest computed here.
TEST_F(TaskRecurrenceOccurrenceTest, ASingleSkipOverrideCarriesItsDerivedIdentity)
{
    const Task first = dailySeries();
    const qint64 seriesId = *first.recurrenceSeriesId();
    store.skipOccurrence(*first.id(), RecurrenceEditScope::single);
    const SqlRow override = db.query(QStringLiteral("SELECT * FROM task_recurrence_overrides")).front();
    EXPECT_EQ(override.text(QStringLiteral("scope")), QStringLiteral("single"));
    EXPECT_EQ(override.text(QStringLiteral("operation")), QStringLiteral("skip"));
    EXPECT_EQ(override.text(QStringLiteral("snapshot_json")), QStringLiteral("{}"));
    EXPECT_EQ(override.text(QStringLiteral("sync_id")),
              expectedOverrideSyncId(seriesSyncId(seriesId), "2024-03-04", "single"));
    EXPECT_EQ(override.text(QStringLiteral("sync_id")).size(), 21 + 64);

    // Skipping it again keeps the status it had before the first skip.
    store.skipOccurrence(*first.id(), RecurrenceEditScope::single);
    EXPECT_EQ(taskRow(*first.id()).text(QStringLiteral("status_before_archive")), QStringLiteral("active"));
    // Only the final skip is expected to throw. If the completion before it failed instead, its
    // message would differ and the check would still fail.
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  const qint64 next = *taskOn(seriesId, "2024-03-05");
                  store.completeOccurrence(next);
                  store.skipOccurrence(next, RecurrenceEditScope::single);
              }),
              QStringLiteral("Tamamlanmış oluşum atlanamaz."));
}

TEST_F(TaskRecurrenceOccurrenceTest, SkipOverdueSkipsAtMost256PerCallUpToTheLimitDay)
{
    const Task first = store.createSeries(daily("2023-01-01"), plan());
    const qint64 seriesId = *first.recurrenceSeriesId();
    // The limit day itself is not overdue: with the series standing on that day, nothing is
    // skipped or written.
    EXPECT_EQ(db.rowsWrittenBy([&] { EXPECT_EQ(store.skipOverdueOccurrences(seriesId, utcDay("2023-01-01")), 0); }), 0);

    const Instant limit = Instant::local(2024, 1, 1, 9, 0); // the limit is the day, not the moment
    // One call stops after 256 days, 2023-01-01 to 2023-09-13, and leaves the 14th as the current
    // day. The next call handles the remaining 365 - 256 = 109 and stops on the limit day, so a
    // caller has to repeat the call until it returns 0.
    EXPECT_EQ(store.skipOverdueOccurrences(seriesId, limit), 256);
    EXPECT_EQ(currentDay(seriesId), QStringLiteral("2023-09-14"));
    EXPECT_EQ(store.skipOverdueOccurrences(seriesId, limit), 109);
    EXPECT_EQ(currentDay(seriesId), QStringLiteral("2024-01-01"));
    EXPECT_EQ(store.skipOverdueOccurrences(seriesId, limit), 0);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE status = 'archived'")), 365);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM task_recurrence_overrides WHERE operation = 'skip'")), 365);
    // The limit day keeps an open task, so catching up leaves the series with something to do.
    EXPECT_EQ(statusOf(*taskOn(seriesId, "2024-01-01")), QStringLiteral("active"));

    // It stops at a current day whose task is not open.
    db.execute(QStringLiteral("UPDATE tasks SET status = 'completed' WHERE id = ?"), {*taskOn(seriesId, "2024-01-01")});
    EXPECT_EQ(store.skipOverdueOccurrences(seriesId, utcDay("2024-02-01")), 0);
}

TEST_F(TaskRecurrenceOccurrenceTest, ReopeningDiscardsTheUntouchedNextOccurrenceAndPutsTheDayBack)
{
    const Task first = dailySeries({.status = TaskStatus::planned, .dueOffsetDays = 1, .isMeaningful = true});
    const qint64 seriesId = *first.recurrenceSeriesId();
    store.completeOccurrence(*first.id());
    const qint64 next = *taskOn(seriesId, "2024-03-05");
    // The clock moves three hours on, so the series' updated_at below can only come from the
    // reopening.
    now = Instant::utc(2024, 3, 5, 15, 0);

    const Task reopened = store.reopenOccurrence(*first.id());
    // Reopening brings back planned, the status this series was created with, instead of falling
    // back to active.
    EXPECT_EQ(reopened.status(), TaskStatus::planned);
    EXPECT_FALSE(reopened.completedAt());
    EXPECT_EQ(reopened.fields(), tasks.findById(*first.id())->fields());
    // The next occurrence is deleted outright, not archived. Its row would otherwise remain as a
    // second open day in the series.
    EXPECT_FALSE(tasks.findById(next));
    EXPECT_EQ(tokens(seriesId), 0);
    EXPECT_EQ(currentDay(seriesId), QStringLiteral("2024-03-04"));
    EXPECT_EQ(seriesRow(seriesId).text(QStringLiteral("updated_at")), QStringLiteral("2024-03-05T15:00:00.000Z"));
    // The record belongs to the 5th, the day of completion, although the occurrence is for the
    // 4th. Reopening brings its numbers to zero but leaves the row in place.
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{0, 0, 0}));

    // Completing again materialises the same identity anew.
    store.completeOccurrence(*first.id());
    EXPECT_EQ(taskRow(*taskOn(seriesId, "2024-03-05")).text(QStringLiteral("sync_id")),
              QStringLiteral("task-rec-task-v1:") + seriesSyncId(seriesId) + QStringLiteral(":2024-03-05"));
}

TEST_F(TaskRecurrenceOccurrenceTest, ReopeningRefusesWhenTheNextOccurrenceWasUsedOrTheRuleChanged)
{
    const QString used = QStringLiteral("Sonraki oluşum kullanıldığı için bu tamamlanma geri alınamaz.");
    // Each field the template gives counts: a next occurrence edited in any of them was used.
    const auto edited = [&](const QString &assignment) {
        return [this, assignment](qint64, qint64 next) {
            db.execute(QStringLiteral("UPDATE tasks SET ") + assignment + QStringLiteral(" WHERE id = ?"), {next});
        };
    };
    // These rows are created before the table of cases so that the category and platform edits
    // point at existing ids.
    const qint64 category = db.insertCategory(QStringLiteral("Spor"));
    db.execute(QStringLiteral("INSERT INTO creator_platforms (id, name, created_at) VALUES (5, 'YouTube', 'a')"));
    const struct {
        const char *name;
        std::function<void(qint64 seriesId, qint64 next)> touch;
        QString message;
    } cases[] = {
        {"a tag link on the next",
         [&](qint64, qint64 next) {
             db.execute(QStringLiteral("INSERT INTO tags (name, normalized_name, created_at, updated_at) "
                                         "VALUES ('ev', 'ev', 'a', 'a')"));
             // This relies on last_insert_rowid() still being the tag inserted just above, so no
             // other insert may come between the two statements.
             db.execute(QStringLiteral("INSERT INTO task_tag_links (task_id, tag_id, created_at, updated_at) "
                                         "VALUES (?, last_insert_rowid(), 'a', 'a')"),
                          {next});
         },
         used},
        {"a time entry on the next",
         [&](qint64, qint64 next) {
             db.execute(QStringLiteral("INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                                         "VALUES (?, '2024-03-05T08:00:00.000Z', '2024-03-05T08:10:00.000Z', 600)"),
                          {next});
         },
         used},
        {"a subtask under the next",
         [&](qint64, qint64 next) { tasks.create(newTask(QStringLiteral("alt"), {.parentId = next})); }, used},
        {"an edited title", edited(QStringLiteral("title = 'başka'")), used},
        {"an edited description", edited(QStringLiteral("description = 'not'")), used},
        {"an edited status", edited(QStringLiteral("status = 'planned'")), used},
        {"an edited priority", edited(QStringLiteral("priority = 4")), used},
        {"an edited estimate", edited(QStringLiteral("estimated_minutes = 20")), used},
        {"a category set", edited(QStringLiteral("category_id = %1").arg(category)), used},
        {"a platform set", edited(QStringLiteral("platform_id = 5")), used},
        {"a moved due day", edited(QStringLiteral("due_date = '2024-03-09'")), used},
        {"no planned day", edited(QStringLiteral("planned_date = NULL")), used},
        {"two open later occurrences",
         [&](qint64 seriesId, qint64) {
             // The open row on the 9th stands beside the generated one on the 5th. With two
             // candidates there is no single next occurrence to discard, which gives a different
             // message from a used one.
             db.execute(QStringLiteral("INSERT INTO tasks (title, status, created_at, updated_at, "
                                         "recurrence_series_id, recurrence_occurrence_date) "
                                         "VALUES ('Koşu', 'active', 'a', 'a', ?, '2024-03-09')"),
                          {seriesId});
         },
         QStringLiteral("Seride birden fazla açık oluşum bulundu.")},
        {"a rule that no longer has the day",
         [&](qint64 seriesId, qint64) {
             // Moving the start to the 5th takes the 4th out of the schedule, so the completed day
             // could no longer be made current again.
             db.execute(QStringLiteral("UPDATE task_recurrence_series SET start_date = '2024-03-05' WHERE id = ?"),
                          {seriesId});
         },
         QStringLiteral("Tekrar kuralı değiştiği için bu tamamlanma geri alınamaz.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new series, so changes made by earlier cases do not reach it. The due
        // offset gives the next occurrence a due day for the due-date case to move.
        const Task first = dailySeries({.dueOffsetDays = 2});
        const qint64 seriesId = *first.recurrenceSeriesId();
        store.completeOccurrence(*first.id());
        const qint64 next = *taskOn(seriesId, "2024-03-05");
        c.touch(seriesId, next);
        // The count starts after the touch, so the edit itself is not included and the refused
        // reopening has to account for zero rows.
        EXPECT_EQ(db.rowsWrittenBy([&] {
            EXPECT_EQ(errorMessageOf<StateError>([&] { store.reopenOccurrence(*first.id()); }), c.message);
        }),
                  0);
        EXPECT_EQ(statusOf(*first.id()), QStringLiteral("completed"));
    }
}

TEST_F(TaskRecurrenceOccurrenceTest, ReopeningTheLastOccurrenceMakesAnEndedSeriesLiveAgain)
{
    const Task only = dailySeries({}, "2024-03-04");
    const qint64 seriesId = *only.recurrenceSeriesId();
    store.completeOccurrence(*only.id());
    ASSERT_TRUE(isArchived(seriesId));
    // There is no next occurrence to discard here, and that is no obstacle: the archive flag is
    // cleared and the only day becomes current again.
    store.reopenOccurrence(*only.id());
    EXPECT_FALSE(isArchived(seriesId));
    EXPECT_EQ(currentDay(seriesId), QStringLiteral("2024-03-04"));
    EXPECT_EQ(statusOf(*only.id()), QStringLiteral("active"));
}

// 01:30 in Istanbul is 22:30 UTC of the day before; the completion still counts for the
// local day, in the day record and the streak, and the stored text stays UTC.
TEST_F(TaskRecurrenceOccurrenceTest, ACompletionCountsForItsLocalCalendarDay)
{
    now = Instant::local(2024, 3, 10, 1, 30);
    // The day repository shares the fixture's database and clock, so its streak is worked out for
    // the same local day as the completion.
    SqliteDailyRecordRepository days{db.database(), [this] { return now; }};
    const Task occurrence = store.createSeries(daily("2024-03-10"), plan({.isMeaningful = true}));
    store.completeOccurrence(*occurrence.id());
    EXPECT_EQ(taskRow(*occurrence.id()).text(QStringLiteral("completed_at")),
              perZone(QStringLiteral("2024-03-10T00:30:00.000Z"), QStringLiteral("2024-03-09T22:30:00.000Z")));
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-10")), (Record{1, 0, 1}));
    // No record at all may appear for the 9th, not even one with zeros.
    EXPECT_FALSE(db.dayRecord(QStringLiteral("2024-03-09")));
    EXPECT_EQ(days.streakStats(), (StreakStats{1, 1}));

    // A plain completion of the same local day, stored as local text, then reopened: the
    // recurrence completion still holds the day.
    const Task plain = tasks.create(newTask(QStringLiteral("plain"), {.isMeaningful = true}));
    tasks.complete(*plain.id());
    tasks.setStatus(*plain.id(), TaskStatus::active);
    // Reopening the plain task recounts the day rather than clearing it, so the numbers return to
    // what the recurring completion alone gives.
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-10")), (Record{1, 0, 1}));

    store.reopenOccurrence(*occurrence.id());
    // Once the last completion of the day is taken back, the record drops to zeros and the streak,
    // including its second number, goes with it.
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-10")), (Record{0, 0, 0}));
    EXPECT_EQ(days.streakStats(), (StreakStats{0, 0}));
}

} // namespace
} // namespace orvel
