/*
 * Collects what falls on the days of a calendar range, from several tables and from the recurrence
 * occurrences the caller passes in, into one list sorted by date and then title. The range is
 * turned into two day keys, and every query compares its stored date text with them, the start
 * included and the end excluded. The queries run one after another inside a single database read,
 * each appending to the same list, and the sort follows once that read has returned. Occurrences
 * are appended as given, without a check against the range.
 */
#include "data/read_models/sqlite_calendar_event_reader.h"

#include "core/database/handle/app_database.h"
#include "domain/models/task_status.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Bare days parse as local midnight; a stored time of day keeps its place in the order.
Instant eventDate(const SqlRow &row, const QString &column)
{
    return Instant::parse(row.text(column)).toLocal();
}

// The first match wins: a production stage name hides completion, and completion hides the status.
// An idea that is completed but still has a stage therefore shows the stage's name.
QString ideaLabel(const SqlRow &row)
{
    if (const std::optional<QString> stage = row.optionalText(u"production_stage_name"_s))
        return *stage;
    if (row.optionalInteger(u"is_completed"_s) == 1)
        return u"Tamamlandı"_s;
    const QString status = row.optionalText(u"status"_s).value_or(QString());
    if (status == u"planned"_s)
        return u"Planlanan"_s;
    if (status == u"production"_s)
        return u"Üretimde"_s;
    if (status == u"published"_s)
        return u"Yayında"_s;
    // Reached by a missing status as well as by a code not listed above.
    return u"Fikir"_s;
}

// Both statements take the same four bindings, from, until, from, until, so the caller can swap
// one for the other. The halves of the union cannot return the same task twice: the first needs a
// planned date, the second needs it to be null. A task planned outside the range is thus absent
// even when its routine date lies inside.
const QString &taskSql(bool excludeRecurringTasks)
{
    static const QString all =
        u"SELECT id, title, status, planned_date AS event_date FROM tasks "
        "WHERE status != 'archived' AND planned_date >= ? AND planned_date < ? "
        "UNION ALL "
        "SELECT id, title, status, routine_date AS event_date FROM tasks "
        "WHERE status != 'archived' AND planned_date IS NULL AND routine_date >= ? AND routine_date < ? "
        "ORDER BY event_date ASC, id ASC"_s;
    // The series condition has to stand in both halves, or a recurring task with only a routine
    // date would still come through.
    static const QString withoutSeries =
        u"SELECT id, title, status, planned_date AS event_date FROM tasks "
        "WHERE status != 'archived' AND recurrence_series_id IS NULL AND planned_date >= ? AND planned_date < ? "
        "UNION ALL "
        "SELECT id, title, status, routine_date AS event_date FROM tasks "
        "WHERE status != 'archived' AND recurrence_series_id IS NULL AND planned_date IS NULL "
        "AND routine_date >= ? AND routine_date < ? "
        "ORDER BY event_date ASC, id ASC"_s;
    return excludeRecurringTasks ? withoutSeries : all;
}

} // namespace

// Nothing here removes duplicates between stored tasks and `occurrences`. A recurring task that is
// stored and also passed as an occurrence shows up twice unless `excludeRecurringTasks` is set.
std::vector<CalendarEvent> SqliteCalendarEventReader::load(bool creatorEnabled, const CalendarRange &range,
                                                           const std::vector<RecurrenceCalendarOccurrence> &occurrences,
                                                           bool excludeRecurringTasks)
{
    // For March 2024, with the range ending on 1 April, the keys are "2024-03-01" and
    // "2024-04-01". A stored "2024-03-31T23:59" sorts below the second key and is kept, while
    // "2024-04-01" is not.
    const QString from = _calendarDateKey(range.start());
    const QString until = _calendarDateKey(range.end());
    // The same half-open test as in the SQL, for rows that carry two dates; a missing date is
    // never in range.
    const auto inRange = [&](const std::optional<QString> &date) { return date && *date >= from && *date < until; };

    std::vector<CalendarEvent> events = _database.read([&](SqlConnection &db) {
        std::vector<CalendarEvent> read;
        for (const SqlRow &row : db.query(taskSql(excludeRecurringTasks), {from, until, from, until})) {
            const qint64 id = row.integer(u"id"_s);
            // Any other status, and none, reads as active, as a task row does.
            const TaskStatus status =
                fromCode<TaskStatus>(row.optionalText(u"status"_s)).value_or(TaskStatus::active);
            // The prefix keeps rows of different tables apart when their ids are equal: task 7 is
            // "task-7" and budget entry 7 is "budget-7".
            read.push_back({.identity = u"task-"_s + QString::number(id),
                            .date = eventDate(row, u"event_date"_s),
                            .title = row.text(u"title"_s),
                            .type = CalendarEventType::task,
                            .isCompleted = status == TaskStatus::completed,
                            .label = label(status),
                            .taskId = id});
        }

        // The recurrence keeps a day as the UTC midnight of its calendar day; shown, it starts
        // that local day like every other day-only event.
        for (const RecurrenceCalendarOccurrence &occurrence : occurrences)
            read.push_back({.identity = u"recurrence-"_s + occurrence.identity(),
                            .date = localMidnight(occurrence.date.date()),
                            .title = occurrence.title,
                            .type = CalendarEventType::task,
                            .isCompleted = occurrence.isCompleted,
                            .label = occurrence.isProjected ? u"Tekrarlı · gelecek oluşum"_s : u"Tekrarlı görev"_s,
                            .taskId = occurrence.taskId});

        for (const SqlRow &row : db.query(u"SELECT id, entry_type, title, entry_date FROM budget_entries "
                                          "WHERE entry_date >= ? AND entry_date < ? ORDER BY entry_date ASC, id ASC"_s,
                                          {from, until})) {
            // Anything other than "income", a null type included, is shown as an expense.
            const bool income = row.optionalText(u"entry_type"_s) == u"income"_s;
            read.push_back({.identity = u"budget-"_s + QString::number(row.integer(u"id"_s)),
                            .date = eventDate(row, u"entry_date"_s),
                            .title = row.text(u"title"_s),
                            .type = income ? CalendarEventType::budgetIncome : CalendarEventType::budgetExpense,
                            .label = income ? u"Gelir"_s : u"Gider"_s});
        }

        // Only the stored next billing date: later ones inside the span are not projected.
        for (const SqlRow &row : db.query(u"SELECT id, name, billing_cycle, next_billing_date FROM budget_subscriptions "
                                          "WHERE is_active = 1 AND next_billing_date >= ? AND next_billing_date < ? "
                                          "ORDER BY next_billing_date ASC, id ASC"_s,
                                          {from, until}))
            read.push_back({.identity = u"subscription-"_s + QString::number(row.integer(u"id"_s)),
                            .date = eventDate(row, u"next_billing_date"_s),
                            .title = row.text(u"name"_s),
                            .type = CalendarEventType::subscription,
                            .label = u"Abonelik · "_s
                                + (row.optionalText(u"billing_cycle"_s) == u"yearly"_s ? u"Yıllık"_s : u"Aylık"_s)});

        // Leaving here skips the idea and device queries; what was read so far is still sorted
        // below.
        if (!creatorEnabled)
            return read;

        // The left join keeps ideas that have no matching stage; their stage name is null, which
        // sends ideaLabel on to completion and status. The join relies on one stage per sync_id,
        // as a second match would list the idea twice.
        for (const SqlRow &row :
             db.query(u"SELECT ideas.id AS id, ideas.title AS title, ideas.status AS status, "
                      "ideas.is_completed AS is_completed, ideas.planned_date AS planned_date, "
                      "stages.name AS production_stage_name FROM creator_content_ideas ideas "
                      "LEFT JOIN creator_production_stages stages ON stages.sync_id = ideas.production_stage_sync_id "
                      "WHERE ideas.is_deleted = 0 AND ideas.planned_date >= ? AND ideas.planned_date < ? "
                      "ORDER BY ideas.planned_date ASC, ideas.id ASC"_s,
                      {from, until}))
            read.push_back({.identity = u"idea-"_s + QString::number(row.integer(u"id"_s)),
                            .date = eventDate(row, u"planned_date"_s),
                            .title = row.text(u"title"_s),
                            .type = CalendarEventType::contentIdea,
                            .label = ideaLabel(row)});

        // A row qualifies when either date is in range, so each date is tested again before it
        // becomes an event. A device received on 2024-03-05 and due on 2024-04-10 gives March only
        // the received event; with both dates in March it gives two. Ordering by id is enough,
        // because the final sort places events by date.
        for (const SqlRow &row : db.query(u"SELECT id, name, received_date, due_date FROM creator_devices "
                                          "WHERE (received_date >= ? AND received_date < ?) "
                                          "OR (due_date >= ? AND due_date < ?) ORDER BY id ASC"_s,
                                          {from, until, from, until})) {
            // One device can yield two events with this id, so the prefixes name the kind of date
            // as well.
            const QString id = QString::number(row.integer(u"id"_s));
            if (inRange(row.optionalText(u"received_date"_s)))
                read.push_back({.identity = u"device-received-"_s + id,
                                .date = eventDate(row, u"received_date"_s),
                                .title = row.text(u"name"_s),
                                .type = CalendarEventType::deviceReceived,
                                .label = u"İlk geliş tarihi"_s});
            if (inRange(row.optionalText(u"due_date"_s)))
                read.push_back({.identity = u"device-return-"_s + id,
                                .date = eventDate(row, u"due_date"_s),
                                .title = row.text(u"name"_s),
                                .type = CalendarEventType::deviceReturn,
                                .label = u"Son teslim / iade tarihi"_s});
        }
        return read;
    });

    // Events equal in date and title keep the order they were appended in: tasks, occurrences,
    // budget entries, subscriptions, ideas, devices. Day-only events stand at local midnight and
    // so come before those with a later time on the same day.
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        if (a.date.microsecondsSinceEpoch() != b.date.microsecondsSinceEpoch())
            return a.date.isBefore(b.date);
        // Compares UTF-16 code units, not Turkish alphabetical order: a title starting with "Ç"
        // comes after one starting with "Z".
        return a.title < b.title;
    });
    return events;
}

// Uses the day as the instant itself reports it, with no conversion to local time here.
QString SqliteCalendarEventReader::_calendarDateKey(const Instant &day)
{
    // The zero padding is what lets keys be compared as text: unpadded, "2024-3-5" would sort
    // after "2024-10-01". The year is not padded, so the order holds among years of four digits.
    return QString::number(day.year()) + u'-' + QString::number(day.month()).rightJustified(2, u'0') + u'-'
        + QString::number(day.day()).rightJustified(2, u'0');
}

} // namespace orvel
