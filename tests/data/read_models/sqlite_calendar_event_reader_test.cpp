/*
 * Checks how the calendar reader turns the tasks, budget entries, subscriptions, content ideas and
 * devices of a date range into one sorted list of events. Rows go in through the fixture's insert
 * helpers, and the ids these return rebuild the expected identities, such as task-7 for the task
 * with id 7. Recurring occurrences are handed to load by the caller, and the reader merges them
 * with the events it reads itself. Further tests cover a recurring task that exists both as a row
 * and as an occurrence, the local start of an occurrence's day, and unreadable dates.
 */
#include "data/planner_test_database.h"
#include "data/read_models/sqlite_calendar_event_reader.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using Type = CalendarEventType;

class CalendarEventReaderTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, SqlRow row)
    {
        return db.database().exclusive([&](SqlConnection &c) { return c.insert(table, row); });
    }
    // The caller's row supplies only the date, routine and recurrence columns; title, status and
    // timestamps are set on top of it.
    qint64 task(const QString &title, const QString &status, SqlRow dates)
    {
        dates.set(u"title"_s, title);
        dates.set(u"status"_s, status);
        dates.set(u"created_at"_s, u"2024-02-01T09:00:00.000"_s);
        dates.set(u"updated_at"_s, u"2024-02-01T09:00:00.000"_s);
        return insert(u"tasks"_s, dates);
    }
    // The amount is a constant because the expected events carry none.
    qint64 entry(const QString &title, const QString &type, const QString &date)
    {
        return insert(u"budget_entries"_s, {{u"entry_type"_s, type},
                                            {u"title"_s, title},
                                            {u"amount_minor"_s, 100},
                                            {u"entry_date"_s, date},
                                            {u"created_at"_s, u"2024-02-01T09:00:00.000"_s}});
    }
    qint64 subscription(const QString &name, const QString &cycle, const QString &next, bool active = true)
    {
        return insert(u"budget_subscriptions"_s, {{u"name"_s, name},
                                                  {u"amount_minor"_s, 100},
                                                  {u"billing_cycle"_s, cycle},
                                                  {u"next_billing_date"_s, next},
                                                  {u"is_active"_s, active ? 1 : 0},
                                                  {u"created_at"_s, u"2024-02-01T09:00:00.000"_s}});
    }
    qint64 idea(const QString &title, const QString &status, const QString &planned, SqlRow extra = {})
    {
        extra.set(u"title"_s, title);
        extra.set(u"status"_s, status);
        extra.set(u"planned_date"_s, planned);
        extra.set(u"created_at"_s, u"2024-02-01T09:00:00.000Z"_s);
        return insert(u"creator_content_ideas"_s, extra);
    }
    qint64 device(const QString &name, const QString &received, const QString &due)
    {
        return insert(u"creator_devices"_s, {{u"name"_s, name},
                                             {u"received_date"_s, received},
                                             {u"due_date"_s, due},
                                             {u"created_at"_s, u"2024-02-01T09:00:00.000Z"_s}});
    }
    // Takes the label before completed, unlike the order in CalendarEvent, so an unfinished event
    // without a task can leave off the last two arguments.
    static CalendarEvent event(const QString &identity, const Instant &date, const QString &title, Type type,
                               const QString &label, bool completed = false, std::optional<qint64> taskId = {})
    {
        return {identity, date, title, type, completed, label, taskId};
    }
    static QString id(const QString &prefix, qint64 value) { return prefix + QString::number(value); }

    testing::PlannerTestDatabase db;
    SqliteCalendarEventReader reader{db.database()};
    // The end is exclusive: the task and the expense dated 1 April must not appear in the results.
    const CalendarRange march{Instant::local(2024, 3, 1), Instant::local(2024, 4, 1)};
};

// Lays out rows of each source, inside and outside March, and compares the complete list, so
// order, labels and absent rows are checked at once. A row whose id is not kept is one that must
// not show up.
TEST_F(CalendarEventReaderTest, AMonthGathersEverySourceInDateThenTitleOrder)
{
    const qint64 planned = task(u"Planlı"_s, u"planned"_s, {{u"planned_date"_s, u"2024-03-05"_s}});
    const qint64 done = task(u"Bitti"_s, u"completed"_s, {{u"planned_date"_s, u"2024-03-05"_s}});
    // With no planned date, the task is shown on its routine date, 7 March.
    const qint64 routineTask = task(u"Rutin işi"_s, u"active"_s,
                                    {{u"routine_id"_s, 4}, {u"routine_date"_s, u"2024-03-07"_s}});
    // The planned date wins over the routine date: one event on 6 March and none on 8 March.
    const qint64 both = task(u"İkisi"_s, u"active"_s,
                             {{u"planned_date"_s, u"2024-03-06"_s}, {u"routine_id"_s, 4}, {u"routine_date"_s, u"2024-03-08"_s}});
    task(u"Arşivde"_s, u"archived"_s, {{u"planned_date"_s, u"2024-03-05"_s}});
    task(u"Sonra"_s, u"active"_s, {{u"planned_date"_s, u"2024-04-01"_s}});
    task(u"Önce"_s, u"active"_s, {{u"planned_date"_s, u"2024-02-29"_s}});

    // Both entries fall on 5 March, but the time takes part in the sort: Maaş at 00:00 stands
    // among the day-only events, while Market at 18:30 follows them all, even Planlı, which is
    // later by title.
    const qint64 salary = entry(u"Maaş"_s, u"income"_s, u"2024-03-05T00:00:00.000"_s);
    const qint64 market = entry(u"Market"_s, u"expense"_s, u"2024-03-05T18:30:00.000"_s);
    entry(u"Nisan"_s, u"expense"_s, u"2024-04-01T00:00:00.000"_s);

    const qint64 domain = subscription(u"Alan adı"_s, u"yearly"_s, u"2024-03-20T00:00:00.000"_s);
    const qint64 music = subscription(u"Müzik"_s, u"monthly"_s, u"2024-03-20T00:00:00.000"_s);
    subscription(u"Önceki"_s, u"monthly"_s, u"2024-02-20T00:00:00.000"_s); // its cycle bills in March, unshown
    // Inactive, so it is left out although its billing date lies inside March.
    subscription(u"Durdu"_s, u"monthly"_s, u"2024-03-10T00:00:00.000"_s, false);

    // The stage's name becomes the label of the idea linked to it by sync id; an idea without a
    // stage is labelled by its status or completion.
    db.execute(u"INSERT INTO creator_production_stages (sync_id, name, base_status, created_at, updated_at) "
               "VALUES ('stage-1', 'Montaj', 'production', '2024-02-01T00:00:00.000Z', '2024-02-01T00:00:00.000Z')"_s);
    const qint64 video = idea(u"Video"_s, u"planned"_s, u"2024-03-15"_s);
    const qint64 cut = idea(u"Kurgu"_s, u"production"_s, u"2024-03-15"_s, {{u"production_stage_sync_id"_s, u"stage-1"_s}});
    // Completion overrides the status in the label: this idea reads Tamamlandı, while live, also
    // published, reads Yayında. The event's completed field is still expected to be false.
    const qint64 published = idea(u"Bölüm"_s, u"published"_s, u"2024-03-16"_s, {{u"is_completed"_s, 1}});
    const qint64 draft = idea(u"Taslak"_s, u"idea"_s, u"2024-03-17"_s);
    const qint64 live = idea(u"Canlı"_s, u"published"_s, u"2024-03-18"_s);
    idea(u"Silinmiş"_s, u"idea"_s, u"2024-03-17"_s, {{u"is_deleted"_s, 1}});
    // Both dates lie in March, so the camera gives two events, on the 2nd and the 28th; the
    // microphone arrived in February and gives only its return.
    const qint64 camera = device(u"Kamera"_s, u"2024-03-02"_s, u"2024-03-28"_s);
    const qint64 microphone = device(u"Mikrofon"_s, u"2024-02-01"_s, u"2024-03-03"_s);

    // The 12th is passed before the 5th, so the reader has to sort them in with the rows. The
    // first carries task id 77 and is expected as completed; the second has no task and gets the
    // label of a future occurrence.
    const std::vector<RecurrenceCalendarOccurrence> occurrences{
        {u"series-1"_s, Instant::local(2024, 3, 12), u"Tekrar"_s, 77, false, true},
        {u"series-1"_s, Instant::local(2024, 3, 5), u"Alfa"_s, std::nullopt, true, false},
    };
    const Instant d5 = Instant::local(2024, 3, 5);
    const Instant d15 = Instant::local(2024, 3, 15);
    const Instant d20 = Instant::local(2024, 3, 20);
    const std::vector<CalendarEvent> all{
        event(id(u"device-received-"_s, camera), Instant::local(2024, 3, 2), u"Kamera"_s, Type::deviceReceived,
              u"İlk geliş tarihi"_s),
        event(id(u"device-return-"_s, microphone), Instant::local(2024, 3, 3), u"Mikrofon"_s, Type::deviceReturn,
              u"Son teslim / iade tarihi"_s),
        // Day-only events of one day by title, whatever their source; a projected occurrence among them.
        event(u"recurrence-series-1:2024-03-05"_s, d5, u"Alfa"_s, Type::task, u"Tekrarlı · gelecek oluşum"_s),
        event(id(u"task-"_s, done), d5, u"Bitti"_s, Type::task, u"Tamamlanan"_s, true, done),
        event(id(u"budget-"_s, salary), d5, u"Maaş"_s, Type::budgetIncome, u"Gelir"_s),
        event(id(u"task-"_s, planned), d5, u"Planlı"_s, Type::task, u"Planlanan"_s, false, planned),
        // A stored time of day sorts at that time.
        event(id(u"budget-"_s, market), Instant::local(2024, 3, 5, 18, 30), u"Market"_s, Type::budgetExpense,
              u"Gider"_s),
        event(id(u"task-"_s, both), Instant::local(2024, 3, 6), u"İkisi"_s, Type::task, u"Aktif"_s, false, both),
        event(id(u"task-"_s, routineTask), Instant::local(2024, 3, 7), u"Rutin işi"_s, Type::task, u"Aktif"_s, false,
              routineTask),
        event(u"recurrence-series-1:2024-03-12"_s, Instant::local(2024, 3, 12), u"Tekrar"_s, Type::task,
              u"Tekrarlı görev"_s, true, 77),
        event(id(u"idea-"_s, cut), d15, u"Kurgu"_s, Type::contentIdea, u"Montaj"_s),
        event(id(u"idea-"_s, video), d15, u"Video"_s, Type::contentIdea, u"Planlanan"_s),
        event(id(u"idea-"_s, published), Instant::local(2024, 3, 16), u"Bölüm"_s, Type::contentIdea, u"Tamamlandı"_s),
        event(id(u"idea-"_s, draft), Instant::local(2024, 3, 17), u"Taslak"_s, Type::contentIdea, u"Fikir"_s),
        event(id(u"idea-"_s, live), Instant::local(2024, 3, 18), u"Canlı"_s, Type::contentIdea, u"Yayında"_s),
        event(id(u"subscription-"_s, domain), d20, u"Alan adı"_s, Type::subscription, u"Abonelik · Yıllık"_s),
        event(id(u"subscription-"_s, music), d20, u"Müzik"_s, Type::subscription, u"Abonelik · Aylık"_s),
        event(id(u"device-return-"_s, camera), Instant::local(2024, 3, 28), u"Kamera"_s, Type::deviceReturn,
              u"Son teslim / iade tarihi"_s),
    };
    EXPECT_EQ(reader.load(true, march, occurrences), all);

    // Without the creator workspace no idea or device is read.
    std::vector<CalendarEvent> planner;
    // Filtering keeps the order of the full list, so only the creator events may be missing from
    // the second read.
    for (const CalendarEvent &e : all)
        if (e.type != Type::contentIdea && e.type != Type::deviceReceived && e.type != Type::deviceReturn)
            planner.push_back(e);
    EXPECT_EQ(reader.load(false, march, occurrences), planner);
}

// The same task can reach the calendar as its own row and as an occurrence naming that row. With
// the last argument true only the occurrence remains, which avoids showing the task twice.
TEST_F(CalendarEventReaderTest, RecurringTaskRowsGiveWayToTheirOccurrencesWhenAsked)
{
    // The first series in a fresh database; the task below refers to it as id 1.
    db.execute(u"INSERT INTO task_recurrence_series (title, frequency, start_date, current_occurrence_date, "
               "created_at, updated_at, sync_id) VALUES ('Seri', 'daily', '2024-03-01', '2024-03-10', "
               "'2024-02-01T00:00:00.000Z', '2024-02-01T00:00:00.000Z', 'series-1')"_s);
    const qint64 row = task(u"Seri"_s, u"active"_s,
                            {{u"planned_date"_s, u"2024-03-10"_s},
                             {u"recurrence_series_id"_s, 1},
                             {u"recurrence_occurrence_date"_s, u"2024-03-10"_s}});
    const RecurrenceCalendarOccurrence materialised{u"series-1"_s, Instant::local(2024, 3, 10), u"Seri"_s, row, false,
                                                    false};

    const std::vector<CalendarEvent> asOccurrence = reader.load(false, march, {materialised}, true);
    ASSERT_EQ(asOccurrence.size(), 1u);
    EXPECT_EQ(asOccurrence.front().identity, u"recurrence-series-1:2024-03-10"_s);
    EXPECT_EQ(asOccurrence.front().label, u"Tekrarlı görev"_s);
    EXPECT_EQ(asOccurrence.front().taskId, row);

    // No occurrences are passed here and the last argument keeps its default, so the task is shown
    // through its own row.
    const std::vector<CalendarEvent> asTask = reader.load(false, march);
    ASSERT_EQ(asTask.size(), 1u);
    EXPECT_EQ(asTask.front().identity, id(u"task-"_s, row));
    EXPECT_EQ(asTask.front().label, u"Aktif"_s);
}

// Regression: occurrences kept the UTC midnight of their day, so east of UTC they sorted
// after the day's other day-only events and west of it they fell on the day before.
TEST_F(CalendarEventReaderTest, RecurringOccurrencesStartTheirLocalDayLikeEveryDayOnlyEvent)
{
    // The clock is fixed at 1 March, 09:00 local, before the series starts, so the result does not
    // depend on the day the test runs.
    SqliteTaskRecurrenceRepository recurrence{db.database(), [] { return Instant::local(2024, 3, 1, 9); }};
    // Daily with an interval of 1 from 4 to 6 March gives three occurrences: the 4th, the 5th and
    // the 6th.
    recurrence.createSeries(RecurrenceSchedule(Instant::utc(2024, 3, 4), RecurrenceFrequency::daily, 1,
                                               Instant::utc(2024, 3, 6)),
                            TaskRecurrenceTemplate({.title = u"Alfa"_s}));
    task(u"Zeta"_s, u"active"_s, {{u"planned_date"_s, u"2024-03-05"_s}});

    const std::vector<RecurrenceCalendarOccurrence> occurrences =
        recurrence.occurrencesInRange(Instant::local(2024, 3, 1), Instant::local(2024, 3, 31));
    std::vector<std::pair<QString, Instant>> shown;
    for (const CalendarEvent &e : reader.load(false, march, occurrences, true))
        shown.emplace_back(e.title, e.date);
    // At UTC+1, an occurrence kept at UTC midnight of 5 March would read 01:00 local and land
    // after Zeta at 00:00; with equal local midnights the title decides and Alfa comes first.
    EXPECT_EQ(shown, (std::vector<std::pair<QString, Instant>>{{u"Alfa"_s, Instant::local(2024, 3, 4)},
                                                              {u"Alfa"_s, Instant::local(2024, 3, 5)},
                                                              {u"Zeta"_s, Instant::local(2024, 3, 5)},
                                                              {u"Alfa"_s, Instant::local(2024, 3, 6)}}));
}

TEST_F(CalendarEventReaderTest, ADateThatDoesNotParseFailsTheWholeRead)
{
    task(u"İyi"_s, u"active"_s, {{u"planned_date"_s, u"2024-03-05"_s}});
    // Only the received date is malformed, and that one field is enough to fail the read. As text
    // it still sorts between 2024-03-01 and 2024-04-01, so comparing dates as text would not drop
    // the row.
    device(u"Bozuk cihaz"_s, u"2024-03-0x"_s, u"2024-03-09"_s);
    EXPECT_EQ(reader.load(false, march).size(), 1u); // the creator tables are not read at all
    EXPECT_THROW(reader.load(true, march), FormatError);
    // Budget entries are read without the creator workspace too, so the read that succeeded above
    // now throws.
    entry(u"Bozuk"_s, u"expense"_s, u"2024-03-0x"_s);
    EXPECT_THROW(reader.load(false, march), FormatError);
}

} // namespace
} // namespace orvel
