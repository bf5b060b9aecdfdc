/*
 * Gives recurrence tests a database, a recurrence store and a task store that share one settable
 * clock. Tests build templates and schedules with the static helpers, pass them to `store`, then
 * check the outcome with the row readers, which query the tables directly instead of asking the
 * store. Two helpers go further round it: one inserts override rows by plain SQL, the other
 * recomputes an override's sync id. Both stores read `now` through a callback, so changing it
 * between two calls moves time for both.
 */
#pragma once

#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "data/repositories/sqlite_task_repository.h"
#include "domain/recurrence/recurrence_test_support.h"

#include <QCryptographicHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace orvel::testing {

// The recurrence store on a fresh schema-91 file, with a clock the test moves.
class TaskRecurrenceStoreTest : public ::testing::Test {
protected:
    // An empty title is replaced by a default one, so a test can set just the fields it is about.
    // A test of empty titles therefore cannot use this helper.
    static TaskRecurrenceTemplate plan(TaskRecurrenceTemplateFields fields = {})
    {
        if (fields.title.isEmpty())
            fields.title = QStringLiteral("Koşu");
        return TaskRecurrenceTemplate(std::move(fields));
    }
    // Without `end` the schedule gets no last day. Both days go through utcDay, so the schedule
    // does not depend on the machine's time zone.
    static RecurrenceSchedule daily(const char *start, std::optional<const char *> end = std::nullopt, int interval = 1)
    {
        return RecurrenceSchedule(utcDay(start), RecurrenceFrequency::daily, interval,
                                  end ? std::optional(utcDay(*end)) : std::nullopt);
    }
    // Fixes the interval at 1 and passes exactly one weekday, unchanged, in the numbering
    // RecurrenceSchedule uses.
    static RecurrenceSchedule weekly(const char *start, int weekday, std::optional<const char *> end = std::nullopt)
    {
        return RecurrenceSchedule(utcDay(start), RecurrenceFrequency::weekly, 1,
                                  end ? std::optional(utcDay(*end)) : std::nullopt, {weekday});
    }

    // Takes the first row without checking that there is one, so the series must exist. The same
    // holds for taskRow and for the helpers built on this one.
    SqlRow seriesRow(qint64 seriesId)
    {
        return db.query(QStringLiteral("SELECT * FROM task_recurrence_series WHERE id = ?"), {seriesId}).front();
    }
    SqlRow taskRow(qint64 taskId)
    {
        return db.query(QStringLiteral("SELECT * FROM tasks WHERE id = ?"), {taskId}).front();
    }
    QString seriesSyncId(qint64 seriesId) { return seriesRow(seriesId).text(QStringLiteral("sync_id")); }
    // The id of the series' task row of a day, whatever its status.
    std::optional<qint64> taskOn(qint64 seriesId, const char *day)
    {
        // The day is bound as text and compared as text, so it must be spelled as the column
        // stores it, such as 2024-03-05. A null value means that no task row exists for that day.
        const SqlValue id = db.value(QStringLiteral("SELECT id FROM tasks WHERE recurrence_series_id = ? AND "
                                                    "recurrence_occurrence_date = ?"),
                                     {seriesId, QString::fromLatin1(day)});
        return id.isNull() ? std::nullopt : std::optional(id.toInteger());
    }
    QString currentDay(qint64 seriesId) { return seriesRow(seriesId).text(QStringLiteral("current_occurrence_date")); }
    bool isArchived(qint64 seriesId) { return seriesRow(seriesId).integer(QStringLiteral("is_archived")) == 1; }
    // "day scope operation snapshot" of every override of the series, by day and scope.
    QStringList overrides(qint64 seriesId)
    {
        // The ORDER BY gives the lines a fixed order, so a test can compare the whole list at
        // once. A row from skipDaysAfter reads "2024-03-06 single skip {}".
        QStringList lines;
        for (const SqlRow &row :
             db.query(QStringLiteral("SELECT * FROM task_recurrence_overrides WHERE series_id = ? "
                                     "ORDER BY occurrence_date, scope"),
                      {seriesId}))
            lines << QStringList{row.text(QStringLiteral("occurrence_date")), row.text(QStringLiteral("scope")),
                                 row.text(QStringLiteral("operation")), row.text(QStringLiteral("snapshot_json"))}
                         .join(u' ');
        return lines;
    }
    qint64 tokens(qint64 seriesId)
    {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM task_recurrence_completion_tokens WHERE series_id = ?"),
                        {seriesId});
    }
    // Inserts (single, skip) overrides on the `count` days after `day`.
    void skipDaysAfter(qint64 seriesId, const char *day, int count)
    {
        // The recursive part counts i from 1 to `count` and adds i days to `day`: from 2024-03-05
        // with 3 it fills the 6th, 7th and 8th. The seed row 1 comes out whatever the limit, so
        // `count` must be at least 1. The parameters are bound in the order of the question marks,
        // which is why the series id appears twice; in the sync id it keeps the skips of different
        // series apart.
        db.execute(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO task_recurrence_overrides (series_id, occurrence_date, scope, operation, "
                       "snapshot_json, created_at, updated_at, sync_id) "
                       "SELECT ?, date(?, '+' || i || ' days'), 'single', 'skip', '{}', ?, ?, 'skip-' || ? || '-' || i "
                       "FROM n"),
                   {count, seriesId, QString::fromLatin1(day), kStamp, kStamp, seriesId});
    }
    // The override sync id computed here, apart from the code under test.
    static QString expectedOverrideSyncId(const QString &seriesSyncId, const char *day, const char *scope)
    {
        // The hash input is sync id, day and scope joined by bars, for example
        // "<id>|2024-03-06|single", in UTF-8. Order, separators and prefix are all part of the
        // expected id, so a change to any of them in the store shows up as a mismatch.
        const QByteArray material = (seriesSyncId + u'|' + QString::fromLatin1(day) + u'|' + QString::fromLatin1(scope)).toUtf8();
        return QStringLiteral("task-rec-override-v1:")
            + QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex());
    }

    static inline const QString kStamp = QStringLiteral("2024-03-01T00:00:00.000Z");

    PlannerTestDatabase db;
    // The stores capture `this` and read this field on each clock call, so assigning to it takes
    // effect without building them again. It starts four days after kStamp.
    Instant now = Instant::utc(2024, 3, 5, 12, 0);
    SqliteTaskRecurrenceRepository store{db.database(), [this] { return now; }};
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
};

} // namespace orvel::testing
