/*
 * Fills one FocusTimeSnapshotFields from the aggregate tables and today's raw entries, then turns
 * it into the snapshot. A single clock reading in load gives the day, week and month bounds. The
 * helpers split task and routine time between platforms and categories, and several of them add to
 * the same maps, so the steps that assign to a map have to run before those that add to it. The
 * set of active days must likewise be filled before the week and month counts are taken from it.
 */
#include "data/repositories/sqlite_focus_time_snapshot_repository.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/schema_support.h"
#include "core/utils/date_key.h"
#include "domain/models/creator/creator_time_entry.h"
#include "domain/models/row_codec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Numbers of the projections read as numbers truncated to integers; NULL is 0.
qint64 numberOf(const SqlRow &row, const QString &column)
{
    return row.value(column).isNull() ? 0 : readTruncatedInteger(row, column);
}

// Counts the keys from `fromKey` up to but not including `untilKey`, and relies on day keys
// sorting as text in date order. With days 1, 6 and 7 in the set, from 6 until 7 gives 1.
qint64 activeDaysSince(const std::set<QString> &keys, const QString &fromKey, const QString &untilKey)
{
    return std::count_if(keys.lower_bound(fromKey), keys.end(), [&](const QString &key) { return key < untilKey; });
}

// Task time on creator platforms: the records that carry a platform, then those with
// neither a category nor a platform of their own under their task's current platform.
void readTaskPlatformTime(SqlConnection &db, FocusTimeSnapshotFields &f)
{
    // Plain assignment expects one row per platform and must come before the additions below,
    // which it would otherwise overwrite. Rows without a platform are left out here.
    for (const SqlRow &row : db.query(u"SELECT platform_id, total_seconds, entry_count FROM focus_task_platform_totals"_s)) {
        if (const std::optional<qint64> platform = row.optionalInteger(u"platform_id"_s)) {
            f.taskSecondsByPlatform[*platform] = numberOf(row, u"total_seconds"_s);
            f.taskEntryCountsByPlatform[*platform] = numberOf(row, u"entry_count"_s);
        }
    }
    // The inner join drops totals whose task row is gone; readTaskCategoryTime picks those up
    // through its left join. A platform with 600 seconds of its own and two tasks with 200 and 100
    // fallback seconds ends at 900.
    for (const SqlRow &row : db.query(u"SELECT tasks.platform_id AS platform_id, SUM(totals.fallback_seconds) AS seconds, "
                                      "SUM(totals.fallback_entry_count) AS entry_count FROM focus_task_totals totals "
                                      "JOIN tasks ON tasks.id = totals.task_id "
                                      "WHERE totals.fallback_entry_count > 0 AND tasks.platform_id IS NOT NULL "
                                      "GROUP BY tasks.platform_id"_s)) {
        const qint64 platform = row.integer(u"platform_id"_s);
        f.taskSecondsByPlatform[platform] += numberOf(row, u"seconds"_s);
        f.taskEntryCountsByPlatform[platform] += numberOf(row, u"entry_count"_s);
    }
}

// Adds rather than assigns, because task and routine time can both reach the same category. Time
// without a category goes to the uncategorized sums instead of a map entry.
void addCategoryTime(FocusTimeSnapshotFields &f, const std::optional<qint64> &category, qint64 seconds, qint64 count)
{
    if (category) {
        f.directSecondsByCategory[*category] += seconds;
        f.entryCountsByCategory[*category] += count;
    } else {
        f.uncategorizedSeconds += seconds;
        f.uncategorizedEntryCount += count;
    }
}

// Task time by category: the records that carry a category and no platform, then the
// fallback records of tasks without a platform by the task's current category.
void readTaskCategoryTime(SqlConnection &db, FocusTimeSnapshotFields &f)
{
    // The platform test is the opposite of the one in readTaskPlatformTime, so a task's fallback
    // time lands on exactly one side. A task that no longer exists has neither platform nor
    // category and ends up uncategorized. UNION ALL matters: plain UNION would merge two equal
    // rows, such as category 4 with 600 seconds and 2 entries from both halves, and lose one.
    for (const SqlRow &row :
         db.query(u"SELECT category_id, total_seconds AS seconds, entry_count FROM focus_task_category_totals "
                  "UNION ALL "
                  "SELECT tasks.category_id, SUM(totals.fallback_seconds), SUM(totals.fallback_entry_count) "
                  "FROM focus_task_totals totals LEFT JOIN tasks ON tasks.id = totals.task_id "
                  "WHERE totals.fallback_entry_count > 0 AND tasks.platform_id IS NULL GROUP BY tasks.category_id"_s))
        addCategoryTime(f, row.optionalInteger(u"category_id"_s), numberOf(row, u"seconds"_s),
                        numberOf(row, u"entry_count"_s));
}

// Routine groups: each attributed platform takes its recorded seconds times the group's
// records, never more than is left, and what no platform takes stays with the category.
void readRoutineTime(SqlConnection &db, FocusTimeSnapshotFields &f)
{
    for (const SqlRow &row : db.query(u"SELECT totals.routine_id, totals.category_key, totals.platform_attributions, "
                                      "totals.total_seconds, totals.entry_count, totals.last_activity, "
                                      "routines.category_id AS routine_category_id "
                                      "FROM focus_routine_entry_totals totals "
                                      "LEFT JOIN routines ON routines.id = totals.routine_id"_s)) {
        const qint64 total = numberOf(row, u"total_seconds"_s);
        const qint64 count = numberOf(row, u"entry_count"_s);
        const qint64 categoryKey = numberOf(row, u"category_key"_s);
        // A key of 0 uses the routine's present category, which is NULL when the routine row is
        // gone; that time then counts as uncategorized.
        const std::optional<qint64> category =
            categoryKey == 0 ? row.optionalInteger(u"routine_category_id"_s) : std::optional<qint64>(categoryKey);

        // The attributions draw on the total in list order. With a total of 1000, 2 records and
        // attributions of 300 and 400 seconds, the first takes 600 and the second asks for 800 but
        // gets the 400 left, so nothing remains for the category.
        qint64 remaining = total;
        std::map<qint64, qint64> shares;
        for (const CreatorPlatformAttribution &attribution :
             CreatorTimeEntry::decodePlatformAttributions(readTextOr(row, u"platform_attributions"_s, u"[]"_s))) {
            if (!attribution.platformId())
                continue;
            const qint64 platform = *attribution.platformId();
            const qint64 share = std::min(attribution.seconds() < 0 ? 0 : attribution.seconds() * count, remaining);
            // A platform listed twice gathers its shares in one entry, so the loop below adds the
            // group's record count to it once. The entry is made even for a share of 0, and such a
            // platform still receives the count.
            shares[platform] += share;
            // The first name and priority met for a platform stay; later groups do not replace
            // them.
            f.routinePlatformAttributions.try_emplace(platform, platform, attribution.name(), attribution.priority(), 0);
            remaining -= share;
        }
        // A group that is split counts its records on both sides: with 2 records, 600 seconds on a
        // platform and 400 left over, the platform and the category each get 2. Record counts
        // therefore cannot be summed across the maps to get the number of records.
        if (remaining > 0)
            addCategoryTime(f, category, remaining, count);
        for (const auto &[platform, share] : shares) {
            f.routineSecondsByPlatform[platform] += share;
            f.routineEntryCountsByPlatform[platform] += count;
        }
        const std::optional<qint64> routine = row.optionalInteger(u"routine_id"_s);
        const std::optional<Instant> last = readOptionalInstant(row, u"last_activity"_s);
        if (routine && last) {
            // One routine can have several groups, one per category key and attribution list, so
            // the latest time among them has to be kept.
            const auto [it, added] = f.routineLastActivity.try_emplace(*routine, *last);
            if (!added && last->isAfter(it->second))
                it->second = *last;
        }
        // The routine sum takes the whole group total, whatever the split above did with it.
        f.routineSeconds += total;
    }
}

// The "+" keeps the planner on the end-time index, which finds today's few records,
// instead of walking the whole start-time index for its order.
template <class Entry>
std::vector<Entry> todayRecords(SqlConnection &db, const QString &table, const QString &today, const QString &tomorrow)
{
    // Selects by overlap, not by start: a record from 23:50 yesterday to 00:10 today is included,
    // and so is one that ended exactly at midnight. The bounds are compared as text, so they must
    // have the form of the stored times. `table` is joined into the statement and must stay a
    // fixed name from the code.
    std::vector<Entry> entries;
    for (const SqlRow &row :
         db.query(u"SELECT * FROM "_s + table
                      + u" WHERE ended_at >= ? AND +started_at < ? ORDER BY +started_at DESC, id DESC"_s,
                  {today, tomorrow}))
        entries.push_back(Entry::fromDatabaseMap(row));
    return entries;
}

} // namespace

SqliteFocusTimeSnapshotRepository::SqliteFocusTimeSnapshotRepository(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

FocusTimeSnapshot SqliteFocusTimeSnapshotRepository::load(bool creatorEnabled)
{
    // Days by the calendar: across a clock change a day is not 86,400 seconds long.
    const Instant now = _clock().toLocal();
    // All bounds derive from this one reading, so a load that runs across midnight still describes
    // a single day.
    const QDate day = now.date();
    const QString todayKey = dateKey(day);
    const QString tomorrowKey = dateKey(day.addDays(1));
    const QString weekKey = dateKey(FocusTimeSnapshot::weekStart(now));
    const QString monthKey = dateKey(QDate(day.year(), day.month(), 1));
    // The daily totals are keyed by local day, but raw records are searched by UTC time. At three
    // hours ahead of UTC, the local day starts at 21:00 UTC of the day before.
    const QString todayUtc = localMidnight(day).toUtc().toIsoString();
    const QString tomorrowUtc = localMidnight(day.addDays(1)).toUtc().toIsoString();
    // Both queries on the daily totals use this expression, so they agree on which days are
    // active. With creator time off, a day that holds nothing else is not active.
    const QString daySeconds = creatorEnabled ? u"(core_seconds + creator_seconds)"_s : u"(core_seconds + 0)"_s;

    return _database.read([&](SqlConnection &db) {
        FocusTimeSnapshotFields f;
        // An aggregate without GROUP BY returns one row even for an empty table, which makes
        // front() valid, and COALESCE turns its NULL sums into 0. The week and month stop before
        // tomorrow, while the all-time sum and the active days have no upper bound. The bound
        // values follow the order of the question marks.
        const SqlRow periods =
            db.query(u"SELECT COUNT(CASE WHEN %1 > 0 THEN 1 END) AS active_days, COALESCE(SUM(%1), 0) AS total_seconds, "
                     "COALESCE(SUM(CASE WHEN day = ? THEN %1 ELSE 0 END), 0) AS today_seconds, "
                     "COALESCE(SUM(CASE WHEN day >= ? AND day < ? THEN %1 ELSE 0 END), 0) AS week_seconds, "
                     "COALESCE(SUM(CASE WHEN day >= ? AND day < ? THEN %1 ELSE 0 END), 0) AS month_seconds "
                     "FROM focus_daily_totals"_s.arg(daySeconds),
                     {todayKey, weekKey, tomorrowKey, monthKey, tomorrowKey})
                .front();
        f.activeDays = numberOf(periods, u"active_days"_s);
        f.allTimeSeconds = numberOf(periods, u"total_seconds"_s);
        f.todaySeconds = numberOf(periods, u"today_seconds"_s);
        f.weekSeconds = numberOf(periods, u"week_seconds"_s);
        f.monthSeconds = numberOf(periods, u"month_seconds"_s);
        // Whole seconds, rounded down: 10000 seconds over 3 active days give 3333.
        f.averageSecondsPerActiveDay = f.activeDays == 0 ? 0 : f.allTimeSeconds / f.activeDays;
        for (const SqlRow &row : db.query(u"SELECT day FROM focus_daily_totals WHERE %1 > 0"_s.arg(daySeconds)))
            f.activeDayKeys.insert(row.text(u"day"_s));

        for (const SqlRow &row : db.query(u"SELECT task_id, total_seconds, last_activity FROM focus_task_totals"_s)) {
            // A total without a task id still counts in the sum; only its last activity has no
            // task to go to.
            f.taskSeconds += numberOf(row, u"total_seconds"_s);
            const std::optional<qint64> task = row.optionalInteger(u"task_id"_s);
            const std::optional<Instant> last = readOptionalInstant(row, u"last_activity"_s);
            if (task && last)
                f.taskLastActivity[*task] = *last;
        }
        readTaskPlatformTime(db, f);
        // When the table does not exist, the platform record maps simply stay empty.
        if (creatorEnabled && tableExists(db, u"platform_time_entries"_s)) {
            // No projection keeps these totals; "+" makes it one pass over the table rather
            // than a walk of the platform index with a row lookup per record.
            for (const SqlRow &row :
                 db.query(u"SELECT platform_id, SUM(duration_seconds) AS seconds, COUNT(*) AS entry_count "
                          "FROM platform_time_entries GROUP BY +platform_id"_s)) {
                if (const std::optional<qint64> platform = row.optionalInteger(u"platform_id"_s)) {
                    f.platformRecordSecondsByPlatform[*platform] = numberOf(row, u"seconds"_s);
                    f.platformRecordCountsByPlatform[*platform] = numberOf(row, u"entry_count"_s);
                }
            }
        }
        readTaskCategoryTime(db, f);
        readRoutineTime(db, f);
        for (const SqlRow &row :
             db.query(u"SELECT category_id, total_seconds, entry_count, last_activity FROM focus_category_entry_totals"_s)) {
            const std::optional<qint64> category = row.optionalInteger(u"category_id"_s);
            if (!category)
                continue;
            const qint64 seconds = numberOf(row, u"total_seconds"_s);
            // Task and routine time is already in these two maps, so this adds to them, while
            // categorySeconds takes only the time recorded on categories directly. Rows without a
            // category were skipped above and count in neither.
            f.directSecondsByCategory[*category] += seconds;
            f.categorySeconds += seconds;
            f.entryCountsByCategory[*category] += numberOf(row, u"entry_count"_s);
            if (const std::optional<Instant> last = readOptionalInstant(row, u"last_activity"_s))
                f.categoryLastActivity[*category] = *last;
        }

        f.todayTaskEntries = todayRecords<TimeEntry>(db, u"time_entries"_s, todayUtc, tomorrowUtc);
        f.todayRoutineEntries = todayRecords<RoutineTimeEntry>(db, u"routine_time_entries"_s, todayUtc, tomorrowUtc);
        f.todayCategoryEntries = todayRecords<CategoryTimeEntry>(db, u"category_time_entries"_s, todayUtc, tomorrowUtc);
        // Excluding tomorrow and later keeps days dated in the future out, as in the week and
        // month sums above.
        f.weekActiveDays = activeDaysSince(f.activeDayKeys, weekKey, tomorrowKey);
        f.monthActiveDays = activeDaysSince(f.activeDayKeys, monthKey, tomorrowKey);
        return FocusTimeSnapshot(std::move(f));
    });
}

} // namespace orvel
