/*
 * Keeps routines with their platform links, daily completions and tracked time in the database.
 * Writes run in one transaction under the exclusive section, and reads go through the database's
 * read access. An update merges the caller's edit into the row as it stands now, then brings the
 * target history, the category of the routine's tasks and the platform links into line with it.
 * Completions are recorded as single tokens, from which the per-day count row is rebuilt after
 * each change; the completion lists read those count rows and not the tokens.
 */
#include "data/repositories/sqlite_routine_repository.h"

#include "core/database/guards/active_timer_guard.h"
#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "core/utils/date_key.h"
#include "data/repositories/record_edit_merge.h"
#include "data/repositories/sql_id_chunks.h"
#include "data/repositories/sql_row_update.h"
#include "domain/models/row_codec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// An edit that finds no row would otherwise be lost without notice, for example after
// another device deleted the routine.
StateError routineNotFound() { return StateError(u"Rutin bulunamadı."_s); }

// Message given to the merge helpers in update, for an edit that collides with a change made since
// the routine was opened.
const QString kRoutineChangedElsewhere = u"Rutin başka yerde değişti. Güncel kaydı yeniden açın."_s;

// A running timer on the routine or on one of its tasks keeps the routine as it is.
void ensureNoTimerOnRoutine(SqlConnection &transaction, qint64 routineId)
{
    ensureActiveTimerDoesNotMatch(transaction, ActiveTimerCondition::routine, routineId);
    ensureActiveTimerDoesNotMatch(transaction, ActiveTimerCondition::tasksOfRoutine, routineId);
}

// First entry of a target history. It takes effect at the start of the local day of creation, so
// completions made earlier that day than the routine itself fall under it too.
RoutineCompletionTargetSnapshot creationSnapshot(const Routine &routine)
{
    return RoutineCompletionTargetSnapshot(startOfLocalDay(routine.createdAt()), routine.completionMode(),
                                           routine.completionTarget());
}

// Copies the row without the named column, so that an UPDATE built from it leaves the stored value
// alone.
SqlRow withoutColumn(const SqlRow &row, const QString &column)
{
    SqlRow kept;
    for (const auto &[name, value] : row.entries())
        if (name != column)
            kept.set(name, value);
    return kept;
}

// Brings id lists into one form, so that lists holding the same ids compare equal whatever their
// order or repeats: 7, 3, 7 becomes 3, 7. The erase needs the sort, as unique drops adjacent
// repeats only.
std::vector<qint64> sortedDistinct(std::vector<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// A NULL count is a completion written before counts existed: one.
qint64 completionCountOf(const SqlRow &row)
{
    return row.value(u"completion_count"_s).isNull() ? 1 : readTruncatedInteger(row, u"completion_count"_s);
}

} // namespace

SqliteRoutineRepository::SqliteRoutineRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

// Lists the routines that are not archived, oldest first.
std::vector<Routine> SqliteRoutineRepository::list()
{
    return _database.read([](SqlConnection &db) {
        std::map<qint64, std::vector<qint64>> platformsByRoutine;
        // The links of all routines come from one query and are grouped by routine, which saves a
        // query per routine in the loop below.
        for (const SqlRow &row : db.query(u"SELECT routine_id, platform_id FROM routine_platforms"_s))
            platformsByRoutine[row.integer(u"routine_id"_s)].push_back(row.integer(u"platform_id"_s));
        std::vector<Routine> routines;
        for (const SqlRow &row : db.query(u"SELECT * FROM routines WHERE is_archived = 0 ORDER BY created_at ASC"_s)) {
            // A routine without links has no entry in the map and gets an empty list.
            const auto platforms = platformsByRoutine.find(row.integer(u"id"_s));
            routines.push_back(Routine::fromDatabaseMap(
                row, platforms == platformsByRoutine.end() ? std::vector<qint64>{} : platforms->second));
        }
        return routines;
    });
}

// Inserts the routine and its platform links together, so no routine is left without its links by
// a failure in between. The returned copy carries the new row id.
Routine SqliteRoutineRepository::create(const Routine &routine)
{
    std::vector<RoutineCompletionTargetSnapshot> history = routine.completionTargetHistory();
    // A history that comes with the routine is kept; an empty one starts with the target the
    // routine is created with.
    if (history.empty())
        history.push_back(creationSnapshot(routine));
    const Routine placed = routine.copyWith({.completionTargetHistory = history});
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const qint64 id = db.insert(u"routines"_s, placed.toDatabaseMap());
        _replacePlatforms(db, id, placed.platformIds());
        transaction.commit();
        return placed.copyWith({.id = id});
    });
}

// Takes the routine as the screen opened it and as it was edited, so the difference between the
// two can be applied to the stored row. Columns changed elsewhere in the meantime are thus not
// overwritten by old values from the screen. Everything is read and written in one transaction, so
// the row cannot change between merge and write.
void SqliteRoutineRepository::update(const Routine &edited, const Routine &opened)
{
    if (!edited.id())
        throw routineNotFound();
    // The merge takes the difference of the two, which means nothing when they are different
    // routines.
    if (opened.id() != edited.id())
        throw ArgumentError(u"The edited routine is not the routine that was opened."_s);
    const qint64 id = *edited.id();
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows = db.query(u"SELECT * FROM routines WHERE id = ? LIMIT 1"_s, {id});
        if (rows.empty())
            throw routineNotFound();
        // Read in id order without repeats, the same form sortedDistinct gives the opened and
        // edited lists below; otherwise a mere difference in order could pass for a change.
        const std::vector<qint64> storedPlatforms = _platformIdsOf(db, id);
        const Routine stored = Routine::fromDatabaseMap(rows.front(), storedPlatforms);
        // The target history is the store's to keep; the screens send none.
        const Routine routine =
            withEditApplied(rows.front(), opened, edited, kRoutineChangedElsewhere, {u"completion_target_history"_s})
                .copyWith({.platformIds = mergedEditField(sortedDistinct(opened.platformIds()),
                                                          sortedDistinct(edited.platformIds()), storedPlatforms,
                                                          kRoutineChangedElsewhere)});
        // Has to stand before the first write, because the timer check applies to the edit as a
        // whole.
        ensureNoTimerOnRoutine(db, id);
        const bool categoryChanged = stored.categoryId() != routine.categoryId();

        // The stored history decides; the one the caller holds may be stale.
        std::vector<RoutineCompletionTargetSnapshot> history = stored.completionTargetHistory();
        // A routine stored without a history first gets its old target as the opening entry.
        // Without it the new target would be the sole entry, and the days before today would lose
        // the target they were measured against.
        if (history.empty())
            history.push_back(creationSnapshot(stored));
        // Normalised for its mode before the comparison, so a number that comes to the stored
        // target adds no history entry.
        const qint64 target = normalizeRoutineCompletionTarget(routine.completionMode(), routine.completionTarget());
        if (routine.completionMode() != stored.completionMode() || target != stored.completionTarget()) {
            const Instant today = startOfLocalDay(_clock());
            const QString todayKey = dateKey(today);
            // One day keeps one entry, the last one set. With target 1 from 1 March, a change to 3
            // on the morning of 10 March and to 5 that evening leaves 1 March with 1 and 10 March
            // with 5. For a routine created today, the creation entry is replaced as well.
            std::erase_if(history, [&](const RoutineCompletionTargetSnapshot &snapshot) {
                return dateKey(snapshot.effectiveDate()) == todayKey;
            });
            history.emplace_back(today, routine.completionMode(), target);
            // Appending is not enough to keep the order by date: after the system clock went back,
            // the history may hold days later than today.
            std::stable_sort(history.begin(), history.end(), [](const auto &a, const auto &b) {
                return a.effectiveDate().isBefore(b.effectiveDate());
            });
        }

        SqlRow columns = routine.copyWith({.completionTargetHistory = history}).toDatabaseMap();
        // A changed category is left out here and written by the helper below, which sets it on
        // the routine and its tasks in one place.
        if (categoryChanged)
            columns = withoutColumn(columns, u"category_id"_s);
        updateRow(db, u"routines"_s, columns, u"id = ?"_s, {id});
        if (categoryChanged)
            _setCategoryAndPropagateTasks(db, id, routine.categoryId());
        // Runs even when the links did not change; the old links are deleted and the merged set is
        // inserted.
        _replacePlatforms(db, id, routine.platformIds());
        transaction.commit();
    });
}

// Removes the routine with its tasks, unless a timer is running on it or on one of them. An id
// without a row passes through without an error, unlike in update.
void SqliteRoutineRepository::deleteRoutine(qint64 routineId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        ensureNoTimerOnRoutine(db, routineId);
        db.execute(u"DELETE FROM tasks WHERE routine_id = ?"_s, {routineId});
        // Platform links, completions and time entries go with the row.
        db.execute(u"DELETE FROM routines WHERE id = ?"_s, {routineId});
        transaction.commit();
    });
}

// The date chooses the day that is credited, while the token's time comes from the clock. A
// completion can therefore be added to an earlier day and still carry the moment it was entered.
void SqliteRoutineRepository::incrementCompletion(qint64 routineId, const Instant &date)
{
    const QString day = dateKey(date);
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        db.insert(u"routine_completion_tokens"_s,
                  {{u"routine_id"_s, routineId}, {u"date"_s, day}, {u"completed_at"_s, utcInstantValue(_clock())}});
        _rebuildCompletionAggregate(db, routineId, day);
        transaction.commit();
    });
}

// Takes back the latest completion of the day, by its time of entry and then by id when two times
// are equal.
void SqliteRoutineRepository::decrementCompletion(qint64 routineId, const Instant &date)
{
    const QString day = dateKey(date);
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto newest = db.query(u"SELECT id FROM routine_completion_tokens WHERE routine_id = ? AND date = ? "
                                     "ORDER BY completed_at DESC, id DESC LIMIT 1"_s,
                                     {routineId, day});
        // Nothing has been written at this point, so leaving without a commit loses nothing; a day
        // without tokens stays as it is.
        if (newest.empty())
            return;
        db.execute(u"DELETE FROM routine_completion_tokens WHERE id = ?"_s, {newest.front().integer(u"id"_s)});
        _rebuildCompletionAggregate(db, routineId, day);
        transaction.commit();
    });
}

// Reads the counts for the day of the given date, which need not be today. Routines without a row
// for that day are missing from the map, so a caller has to take a missing entry as zero.
std::map<qint64, qint64> SqliteRoutineRepository::listTodayCompletionCounts(const Instant &date)
{
    return _database.read([&](SqlConnection &db) {
        std::map<qint64, qint64> counts;
        for (const SqlRow &row :
             db.query(u"SELECT routine_id, completion_count FROM routine_completions WHERE date = ?"_s, {dateKey(date)}))
            counts[row.integer(u"routine_id"_s)] = completionCountOf(row);
        return counts;
    });
}

// Both end days are included, and days without a completion row are left out instead of being
// listed with zero. The range is a comparison of date keys in SQL, so it relies on keys that sort
// in calendar order.
std::map<QString, qint64> SqliteRoutineRepository::listCompletionCountsBetween(qint64 routineId,
                                                                               const Instant &firstDate,
                                                                               const Instant &lastDate)
{
    return _database.read([&](SqlConnection &db) {
        std::map<QString, qint64> counts;
        for (const SqlRow &row : db.query(u"SELECT date, completion_count FROM routine_completions "
                                          "WHERE routine_id = ? AND date >= ? AND date <= ? ORDER BY date ASC"_s,
                                          {routineId, dateKey(firstDate), dateKey(lastDate)}))
            counts[row.text(u"date"_s)] = completionCountOf(row);
        return counts;
    });
}

// Takes the greatest date key per routine as its last completed day. Routines without a counted
// completion do not appear.
std::map<qint64, Instant> SqliteRoutineRepository::listLastCompletionDates()
{
    return _database.read([](SqlConnection &db) {
        std::map<qint64, Instant> lastDays;
        for (const SqlRow &row : db.query(u"SELECT routine_id, MAX(date) AS last_date FROM routine_completions "
                                          "WHERE completion_count > 0 GROUP BY routine_id"_s)) {
            const SqlValue &lastDate = row.value(u"last_date"_s);
            // parseDateKey needs text, so a value of another type is passed over.
            if (lastDate.isText())
                lastDays.emplace(row.integer(u"routine_id"_s), parseDateKey(lastDate.toText()));
        }
        return lastDays;
    });
}

std::map<qint64, qint64> SqliteRoutineRepository::listTodayDurationSeconds(const Instant &date)
{
    // Every record that overlaps the local day counts with the seconds that fall into it,
    // however long before the day it started (a record may last up to a year).
    const QDate day = date.toLocal().date();
    // Both ends are computed as local midnights instead of adding 24 hours to the first, since a
    // day on which the clocks change has 23 or 25 hours.
    const Instant dayStart = localMidnight(day);
    const Instant dayEnd = localMidnight(day.addDays(1));
    const QString dayKey = dateKey(day);
    return _database.read([&](SqlConnection &db) {
        std::map<qint64, qint64> totals;
        // The strict comparisons keep out a record that ends exactly at the day's first midnight
        // or starts at the next one. A row with a NULL end does not match either, as a comparison
        // with NULL is not true in SQL.
        for (const SqlRow &row : db.query(u"SELECT routine_id, started_at, ended_at, duration_seconds "
                                          "FROM routine_time_entries WHERE started_at < ? AND ended_at > ?"_s,
                                          {utcInstantValue(dayEnd), utcInstantValue(dayStart)})) {
            // A record without a stored duration counts as zero seconds.
            const qint64 seconds = row.optionalInteger(u"duration_seconds"_s).value_or(0);
            const auto shares = distributeDurationByDate(seconds, readLocalInstant(row, u"started_at"_s),
                                                         readLocalInstant(row, u"ended_at"_s));
            // The duration is split over the dates the record touches, and just this day's share
            // is added. Routines without time on the day stay out of the map.
            const auto share = shares.find(dayKey);
            if (share != shares.end() && share->second > 0)
                totals[row.integer(u"routine_id"_s)] += share->second;
        }
        return totals;
    });
}

// Looks up name and priority for the given platforms, in id order and one entry per platform
// found. Ids without a row are skipped silently, so the result can be shorter than the input.
std::vector<CreatorPlatformAttribution>
SqliteRoutineRepository::listPlatformAttributions(const std::vector<qint64> &platformIds)
{
    // Removing repeats matters beyond saving work: an id that landed in two chunks would be
    // returned twice.
    const std::vector<qint64> ids = sortedDistinct(platformIds);
    if (ids.empty())
        return {};
    return _database.read([&](SqlConnection &db) {
        // The chunks follow each other in id order, so their rows do too.
        std::vector<CreatorPlatformAttribution> attributions;
        // The ids are bound in chunks because SQLite limits the number of parameters in one
        // statement. A NULL priority is read as 3.
        forEachIdChunk(ids, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
            for (const SqlRow &row : db.query(u"SELECT id, name, priority FROM creator_platforms WHERE id IN ("_s
                                                  + placeholders + u") ORDER BY id ASC"_s,
                                              values))
                attributions.emplace_back(row.integer(u"id"_s), row.text(u"name"_s),
                                          row.optionalInteger(u"priority"_s).value_or(3), 0);
        });
        return attributions;
    });
}

// Returns the links in ascending order, which update relies on when it compares them with the
// sorted lists of the edit.
std::vector<qint64> SqliteRoutineRepository::_platformIdsOf(SqlConnection &transaction, qint64 routineId)
{
    std::vector<qint64> ids;
    for (const SqlRow &row : transaction.query(
             u"SELECT platform_id FROM routine_platforms WHERE routine_id = ? ORDER BY platform_id"_s, {routineId}))
        ids.push_back(row.integer(u"platform_id"_s));
    return ids;
}

// Makes the stored links exactly the given set; an empty list removes them all. Repeats are
// dropped before the inserts, so a list such as 3, 3 gives one link. It needs the caller's
// transaction, since between the delete and the inserts the links are incomplete.
void SqliteRoutineRepository::_replacePlatforms(SqlConnection &transaction, qint64 routineId,
                                                const std::vector<qint64> &platformIds)
{
    transaction.execute(u"DELETE FROM routine_platforms WHERE routine_id = ?"_s, {routineId});
    for (qint64 platformId : sortedDistinct(platformIds))
        transaction.execute(u"INSERT INTO routine_platforms (routine_id, platform_id) VALUES (?, ?)"_s,
                            {routineId, platformId});
}

// Gives the routine and the tasks that belong to it the same category, replacing one set on a
// single task. No category is written as NULL to both. The tasks' update time moves too, as their
// rows change.
void SqliteRoutineRepository::_setCategoryAndPropagateTasks(SqlConnection &transaction, qint64 routineId,
                                                            std::optional<qint64> categoryId) const
{
    transaction.execute(u"UPDATE routines SET category_id = ? WHERE id = ?"_s, {categoryId, routineId});
    transaction.execute(u"UPDATE tasks SET category_id = ?, updated_at = ? WHERE routine_id = ?"_s,
                        {categoryId, _clock().toLocal().toIsoString(), routineId});
}

// Derives the day's count row from its tokens instead of adding or subtracting one, so it cannot
// drift from them. Tokens at 09:00 and 18:00 give count 2 and time 18:00; taking the later one
// back gives 1 and 09:00. It must run after the token change and in the same transaction.
void SqliteRoutineRepository::_rebuildCompletionAggregate(SqlConnection &transaction, qint64 routineId,
                                                          const QString &dayKey)
{
    // An aggregate query without GROUP BY returns one row even when no token matches, so front()
    // has a row to take; the count is then 0.
    const SqlRow tokens = transaction
                              .query(u"SELECT COUNT(*) AS completion_count, MAX(completed_at) AS completed_at "
                                     "FROM routine_completion_tokens WHERE routine_id = ? AND date = ?"_s,
                                     {routineId, dayKey})
                              .front();
    const qint64 count = tokens.integer(u"completion_count"_s);
    // A day without completions has no row, as opposed to a row with count 0.
    if (count == 0) {
        transaction.execute(u"DELETE FROM routine_completions WHERE routine_id = ? AND date = ?"_s, {routineId, dayKey});
        return;
    }
    const SqlValue completedAt = tokens.value(u"completed_at"_s);
    transaction.execute(u"UPDATE routine_completions SET completed_at = ?, completion_count = ? "
                        "WHERE routine_id = ? AND date = ?"_s,
                        {completedAt, count, routineId, dayKey});
    // Must follow the UPDATE directly, since it reports on the latest statement. SQLite counts
    // matched rows even when their values stay the same, so zero means that the day has no row
    // yet.
    if (transaction.changes() == 0)
        transaction.insert(u"routine_completions"_s, {{u"routine_id"_s, routineId},
                                                      {u"date"_s, dayKey},
                                                      {u"completed_at"_s, completedAt},
                                                      {u"completion_count"_s, count}});
}

} // namespace orvel
