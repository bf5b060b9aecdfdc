/*
 * Translates between recurrence series rows and their domain objects. Reading runs in stages:
 * frequency, weekdays and day keys are decoded first, the schedule is built from them, and the
 * stored current day comes last because it is checked against that schedule. Writing is flat and
 * takes the separate parts instead of a series. Days stay in the recurrence form throughout, and
 * only taskDayOf leaves it. An unknown frequency stops the read with an error, while an unknown
 * task status falls back to active.
 */
#include "data/repositories/task_recurrence_series_codec.h"

#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "core/utils/json.h"
#include "domain/models/row_codec.h"
#include "domain/models/task_status.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The backward search for a readable current day looks at this many days before a window's end.
constexpr int kBackwardWindowDays = 200;

RecurrenceFrequency frequencyFromCode(const QString &code)
{
    if (const std::optional<RecurrenceFrequency> frequency = fromCode<RecurrenceFrequency>(code))
        return *frequency;
    throw FormatError(u"Unknown recurrence frequency: "_s + code);
}

// A stored integer outside the range of int is clamped, so the rule's own checks refuse it
// instead of a wrapped value slipping through.
int clampedInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::vector<int> weekdaysFromJson(const QString &text)
{
    const Json decoded = parseJson(text);
    if (!decoded.is_array())
        throw FormatError(u"Invalid recurrence weekdays_json"_s);
    std::vector<int> weekdays;
    for (const Json &element : decoded) {
        if (!element.is_number_integer())
            throw FormatError(u"Invalid recurrence weekdays_json"_s);
        // A large unsigned number read as qint64 would wrap, so it is capped before the narrowing
        // to int. 3000000000 becomes 2147483647 in either branch.
        weekdays.push_back(element.is_number_unsigned()
                               ? int(std::min<quint64>(element.get<quint64>(), std::numeric_limits<int>::max()))
                               : clampedInt(element.get<qint64>()));
    }
    return weekdays;
}

QString weekdaysJson(const std::vector<int> &weekdays)
{
    return writeJson(Json(weekdays));
}

// No key means no day, but a key that is present must parse: a malformed end date raises an error
// instead of reading as a rule without an end.
std::optional<Instant> optionalRecurrenceDay(const SqlRow &row, const QString &column)
{
    const std::optional<QString> key = row.optionalText(column);
    return key ? std::optional<Instant>(recurrenceDayFromKey(*key)) : std::nullopt;
}

} // namespace

Instant recurrenceDayFromKey(const QString &key)
{
    return normalizeDate(parseDateKey(key));
}

Instant recurrenceDayOf(const QDate &day)
{
    return Instant::utc(day.year(), day.month(), day.day());
}

// Carries over the calendar day, not the moment: UTC midnight of 10 March becomes local midnight
// of 10 March. Converting the moment would give the evening of 9 March west of UTC.
Instant taskDayOf(const Instant &recurrenceDay)
{
    return localMidnight(recurrenceDay.date());
}

TaskRecurrenceSeries taskRecurrenceSeriesFromRow(const SqlRow &row)
{
    const RecurrenceFrequency frequency = frequencyFromCode(row.text(u"frequency"_s));
    const std::vector<int> weekdays = weekdaysFromJson(row.text(u"weekdays_json"_s));
    const Instant start = recurrenceDayFromKey(row.text(u"start_date"_s));
    const std::optional<Instant> end = optionalRecurrenceDay(row, u"end_date"_s);
    const RecurrenceSchedule schedule(start, frequency, clampedInt(row.integer(u"interval"_s)), end, weekdays);
    const TaskRecurrenceTemplate taskTemplate({
        .title = row.text(u"title"_s),
        .description = row.text(u"description"_s),
        .status = fromCode<TaskStatus>(row.optionalText(u"task_status"_s)).value_or(TaskStatus::active),
        .priority = row.integer(u"priority"_s),
        .estimatedMinutes = row.optionalInteger(u"estimated_minutes"_s),
        .dueOffsetDays = row.optionalInteger(u"due_offset_days"_s),
        .isMeaningful = readFlag(row, u"is_meaningful"_s, false),
        .sortOrder = row.real(u"sort_order"_s),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .platformId = row.optionalInteger(u"platform_id"_s),
    });
    // The corrected day exists only in the returned series; the row keeps its stored day until
    // someone writes it.
    const Instant current =
        readableCurrentOccurrence(schedule, recurrenceDayFromKey(row.text(u"current_occurrence_date"_s)));
    return TaskRecurrenceSeries({
        .id = row.integer(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s).value_or(QString()),
        .taskTemplate = taskTemplate,
        .schedule = schedule,
        .currentOccurrenceDate = current,
        .isArchived = readFlag(row, u"is_archived"_s, false),
        .createdAt = readInstant(row, u"created_at"_s),
        .updatedAt = readInstant(row, u"updated_at"_s),
    });
}

// The result has no id column, so an update must select its row by other means. Both timestamps
// are included, so a rewrite that should keep the creation time has to pass the stored one.
SqlRow taskRecurrenceSeriesValues(const Instant &createdAt, const Instant &currentOccurrenceDate,
                                  const RecurrenceSchedule &schedule, const QString &syncId,
                                  const TaskRecurrenceTemplate &taskTemplate, const Instant &updatedAt)
{
    const std::optional<Instant> end = schedule.endDate();
    return SqlRow{
        {u"sync_id"_s, syncId},
        {u"title"_s, taskTemplate.title()},
        {u"description"_s, taskTemplate.description()},
        {u"task_status"_s, toCode(taskTemplate.status())},
        {u"priority"_s, taskTemplate.priority()},
        {u"estimated_minutes"_s, taskTemplate.estimatedMinutes()},
        {u"due_offset_days"_s, taskTemplate.dueOffsetDays()},
        {u"is_meaningful"_s, flagValue(taskTemplate.isMeaningful())},
        {u"sort_order"_s, taskTemplate.sortOrder()},
        {u"category_id"_s, taskTemplate.categoryId()},
        {u"platform_id"_s, taskTemplate.platformId()},
        {u"frequency"_s, toCode(schedule.frequency())},
        {u"interval"_s, schedule.interval()},
        {u"weekdays_json"_s, weekdaysJson(schedule.weekdays())},
        {u"start_date"_s, storableDateKey(schedule.startDate())},
        {u"end_date"_s, end ? SqlValue(storableDateKey(*end)) : SqlValue()},
        {u"current_occurrence_date"_s, storableDateKey(currentOccurrenceDate)},
        {u"is_archived"_s, flagValue(false)},
        {u"created_at"_s, utcInstantValue(createdAt)},
        {u"updated_at"_s, utcInstantValue(updatedAt)},
    };
}

Instant readableCurrentOccurrence(const RecurrenceSchedule &schedule, const Instant &storedDay)
{
    const Instant day = normalizeDate(storedDay);
    if (!schedule.occurrencesInRange(day, day, 1).empty())
        return day;
    if (const std::optional<Instant> next = schedule.nextOccurrenceAfter(recurrenceDayOf(day.date().addDays(-1))))
        return *next;
    // Reached when the forward search found nothing. Looking backwards needs a day to start from,
    // so a rule without an end goes straight to its first occurrence.
    if (const std::optional<Instant> end = schedule.endDate()) {
        const QDate start = schedule.startDate().date();
        // Walks back from the end in windows and stops at the first one with an occurrence. For 1
        // January to 31 December 2024 the windows are 14 June to 31 December, then 1 January to 13
        // June.
        for (QDate windowEnd = end->date(); windowEnd >= start;) {
            const QDate windowStart = std::max(windowEnd.addDays(-kBackwardWindowDays), start);
            const std::vector<Instant> found =
                schedule.occurrencesInRange(recurrenceDayOf(windowStart), recurrenceDayOf(windowEnd));
            // Taking the last element relies on the days being listed in ascending order.
            if (!found.empty())
                return found.back();
            // Stepping one day before the window keeps neighbours from overlapping and makes sure
            // the loop ends.
            windowEnd = windowStart.addDays(-1);
        }
    }
    return schedule.firstOccurrence();
}

} // namespace orvel
