#include "data/repositories/task_recurrence_store_fixture.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::utcDay;

class TaskRecurrenceProjectionTest : public testing::TaskRecurrenceStoreTest {
protected:
    // "day title [task|projected] [done]" per entry, in the order the store gives them.
    QStringList projected(const Instant &from, const Instant &to)
    {
        QStringList lines;
        for (const RecurrenceCalendarOccurrence &entry : store.occurrencesInRange(from, to)) {
            QStringList parts{dateKey(entry.date), entry.title};
            parts << (entry.isProjected ? QStringLiteral("projected") : QStringLiteral("task"));
            EXPECT_EQ(entry.isProjected, !entry.taskId.has_value());
            if (entry.isCompleted)
                parts << QStringLiteral("done");
            lines << parts.join(u' ');
        }
        return lines;
    }
};

TEST_F(TaskRecurrenceProjectionTest, TaskRowsSkipsTokensAndTheStopShapeTheProjection)
{
    const Task first = store.createSeries(daily("2024-03-04"), plan({.title = QStringLiteral("A")}));
    const qint64 a = *first.recurrenceSeriesId();
    store.completeOccurrence(*first.id());                                 // 4th done, 5th materialised
    store.skipOccurrence(*taskOn(a, "2024-03-05"), RecurrenceEditScope::single); // 5th skipped, 6th materialised
    db.execute(QStringLiteral("UPDATE tasks SET title = 'A (düzenlendi)' WHERE id = ?"), {*taskOn(a, "2024-03-06")});
    db.execute(QStringLiteral("UPDATE task_recurrence_series SET title = 'A yeni' WHERE id = ?"), {a});
    db.execute(QStringLiteral("INSERT INTO task_recurrence_completion_tokens (series_id, occurrence_date, "
                               "completed_at, sync_id) VALUES (?, '2024-03-07', ?, 'token-7')"),
               {a, kStamp});
    db.execute(QStringLiteral("INSERT INTO task_recurrence_overrides (series_id, occurrence_date, scope, operation, "
                              "created_at, updated_at, sync_id) VALUES (?, '2024-03-09', 'future', 'stop', ?, ?, 's')"),
               {a, kStamp, kStamp});
    const Task weeklyFirst = store.createSeries(weekly("2024-03-01", 5), plan({.title = QStringLiteral("B")}));
    const Task ended = store.createSeries(daily("2024-03-06"), plan({.title = QStringLiteral("C")}));
    store.skipOccurrence(*ended.id(), RecurrenceEditScope::all); // ended: only its task row is listed
    // Identities order the entries of one day, so the series get sync ids in title order.
    for (const auto &[seriesId, syncId] : {std::pair{a, "series-a"}, std::pair{*weeklyFirst.recurrenceSeriesId(), "series-b"},
                                           std::pair{*ended.recurrenceSeriesId(), "series-c"}})
        db.execute(QStringLiteral("UPDATE task_recurrence_series SET sync_id = ? WHERE id = ?"),
                   {QString::fromLatin1(syncId), seriesId});

    // Both zones give the same days: the inputs are reduced to their own calendar days.
    EXPECT_EQ(projected(Instant::local(2024, 3, 4, 23, 59), Instant::local(2024, 3, 10, 6, 0)),
              (QStringList{
                  QStringLiteral("2024-03-04 A task done"),
                  QStringLiteral("2024-03-05 A task"), // skipped: the archived row, neither projected nor done
                  QStringLiteral("2024-03-06 A (düzenlendi) task"),
                  QStringLiteral("2024-03-06 C task"),
                  QStringLiteral("2024-03-08 A yeni projected"),
                  QStringLiteral("2024-03-08 B projected"),
              }));

    // A single day gives at most one entry per series.
    EXPECT_EQ(projected(utcDay("2024-03-08"), utcDay("2024-03-08")),
              (QStringList{QStringLiteral("2024-03-08 A yeni projected"), QStringLiteral("2024-03-08 B projected")}));
    EXPECT_EQ(store.occurrencesInRange(utcDay("2024-03-08"), utcDay("2024-03-08")).back().identity(),
              QStringLiteral("series-b:2024-03-08"));

    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.occurrencesInRange(utcDay("2024-03-08"), utcDay("2024-03-07")); }),
              QStringLiteral("to must not be before from"));
}

// Recurrence days are calendar days: a range over the spring and autumn clock changes in
// Berlin has one entry per day, materialised day included, never two or none.
TEST_F(TaskRecurrenceProjectionTest, ARangeAcrossAClockChangeHasOneOccurrencePerCalendarDay)
{
    const Task first = store.createSeries(daily("2024-03-29"), plan());
    const qint64 seriesId = *first.recurrenceSeriesId();
    now = Instant::local(2024, 3, 31, 12, 0);
    store.completeOccurrence(*first.id()); // the 30th gets its task row
    store.completeOccurrence(*taskOn(seriesId, "2024-03-30")); // and the 31st, the day the clocks change
    EXPECT_EQ(projected(Instant::local(2024, 3, 29), Instant::local(2024, 4, 2)),
              (QStringList{QStringLiteral("2024-03-29 Koşu task done"), QStringLiteral("2024-03-30 Koşu task done"),
                           QStringLiteral("2024-03-31 Koşu task"), QStringLiteral("2024-04-01 Koşu projected"),
                           QStringLiteral("2024-04-02 Koşu projected")}));
    EXPECT_EQ(projected(Instant::local(2024, 10, 26), Instant::local(2024, 10, 28, 23, 30)),
              (QStringList{QStringLiteral("2024-10-26 Koşu projected"), QStringLiteral("2024-10-27 Koşu projected"),
                           QStringLiteral("2024-10-28 Koşu projected")}));
}

} // namespace
} // namespace orvel
