// The calendar projection of SqliteTaskRecurrenceRepository: every occurrence of a day
// range, from its task row where it has one and from the rule where it has none.
#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "data/repositories/sqlite_task_recurrence_repository.h"
#include "data/repositories/task_recurrence_series_codec.h"

#include <algorithm>
#include <map>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Runs a query that must select occurrence_date and gathers the keys in a set, so repeated days
// collapse and membership tests are quick.
std::set<QString> dayKeys(SqlConnection &connection, const QString &sql, const std::vector<SqlValue> &arguments)
{
    std::set<QString> keys;
    for (const SqlRow &row : connection.query(sql, arguments))
        keys.insert(row.text(u"occurrence_date"_s));
    return keys;
}

} // namespace

// Both ends are included, so equal dates ask for a single day. Nothing is written: days without a
// task row are projected in memory. Task rows go in first and projections fill the gaps, which
// gives a stored occurrence precedence over the rule.
std::vector<RecurrenceCalendarOccurrence> SqliteTaskRecurrenceRepository::occurrencesInRange(const Instant &fromValue,
                                                                                            const Instant &toValue)
{
    const Instant from = normalizeDate(fromValue);
    const Instant to = normalizeDate(toValue);
    if (to.isBefore(from))
        throw ArgumentError(u"to must not be before from"_s);
    const QString fromKey = dateKey(from);
    const QString toKey = dateKey(to);
    return _database.read([&](SqlConnection &db) {
        // Archived series are loaded too, because their stored tasks still appear in the calendar
        // and need the series' sync id.
        const std::vector<SqlRow> seriesRows = db.query(u"SELECT * FROM task_recurrence_series"_s);
        // Rows are taken whatever their status, so past completions stay visible; isCompleted
        // marks them.
        const std::vector<SqlRow> taskRows =
            db.query(u"SELECT * FROM tasks WHERE recurrence_series_id IS NOT NULL "
                     "AND recurrence_occurrence_date BETWEEN ? AND ?"_s,
                     {fromKey, toKey});
        // Tasks refer to their series by local id while calendar entries use the sync id, so this
        // map translates between the two.
        std::unordered_map<qint64, QString> syncIdOf;
        for (const SqlRow &row : seriesRows)
            syncIdOf.emplace(row.integer(u"id"_s), row.optionalText(u"sync_id"_s).value_or(QString()));

        std::map<QString, RecurrenceCalendarOccurrence> entries;
        for (const SqlRow &row : taskRows) {
            const Task task = Task::fromDatabaseMap(row);
            RecurrenceCalendarOccurrence entry{
                .seriesSyncId = syncIdOf[*task.recurrenceSeriesId()],
                .date = normalizeDate(*task.recurrenceOccurrenceDate()),
                .title = task.title(),
                .taskId = task.id(),
                .isProjected = false,
                .isCompleted = task.status() == TaskStatus::completed,
            };
            // The arguments are evaluated before emplace builds the pair, so the identity is read
            // while the entry is still intact.
            entries.emplace(entry.identity(), std::move(entry));
        }
        for (const SqlRow &row : seriesRows) {
            const TaskRecurrenceSeries series = taskRecurrenceSeriesFromRow(row);
            // An ended series projects no further days. Its stored tasks were already added above.
            if (series.isArchived())
                continue;
            // The exceptions of a series are read once for the whole range, not once for each day.
            const std::optional<QString> boundary = _stopBoundary(db, series.id());
            const std::set<QString> skipped = _singleSkipDates(db, series.id(), fromKey, toKey);
            const std::set<QString> completed = _completionDates(db, series.id(), fromKey, toKey);
            for (const Instant &day : series.schedule().occurrencesInRange(from, to)) {
                const QString key = dateKey(day);
                // Leaving the loop, not just passing over the day, relies on the rule's days
                // coming in ascending order. The comparison matches the one in _materializeNext,
                // so the calendar shows no day the walk would refuse.
                if (boundary && key >= *boundary)
                    break;
                // This suppresses the projection alone. A completed day that has a task row is
                // already among the entries.
                if (skipped.count(key) || completed.count(key))
                    continue;
                RecurrenceCalendarOccurrence entry{
                    .seriesSyncId = syncIdOf[series.id()],
                    .date = day,
                    .title = series.taskTemplate().title(),
                    .isProjected = true,
                };
                // try_emplace leaves an existing entry in place, so a projection cannot replace
                // the stored task with the same identity, along with its edited title and its id.
                entries.try_emplace(entry.identity(), std::move(entry));
            }
        }

        std::vector<RecurrenceCalendarOccurrence> sorted;
        sorted.reserve(entries.size());
        for (auto &[identity, entry] : entries)
            sorted.push_back(std::move(entry));
        // The map already lists them by identity, the second key.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto &a, const auto &b) { return a.date.isBefore(b.date); });
        return sorted;
    });
}

// Covers skips of one day, with both ends of the range included. Stops are open-ended and are
// handled through _stopBoundary.
std::set<QString> SqliteTaskRecurrenceRepository::_singleSkipDates(SqlConnection &connection, qint64 seriesId,
                                                                   const QString &from, const QString &to)
{
    return dayKeys(connection,
                   u"SELECT occurrence_date FROM task_recurrence_overrides WHERE series_id = ? AND scope = 'single' "
                   "AND operation = 'skip' AND occurrence_date BETWEEN ? AND ?"_s,
                   {seriesId, from, to});
}

// Reads the tokens and not the tasks, so a completed day is not projected again even where no task
// row exists for it.
std::set<QString> SqliteTaskRecurrenceRepository::_completionDates(SqlConnection &connection, qint64 seriesId,
                                                                   const QString &from, const QString &to)
{
    return dayKeys(connection,
                   u"SELECT occurrence_date FROM task_recurrence_completion_tokens WHERE series_id = ? "
                   "AND occurrence_date BETWEEN ? AND ?"_s,
                   {seriesId, from, to});
}

} // namespace orvel
