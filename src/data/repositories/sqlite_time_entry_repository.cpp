/*
 * Reads and deletes task time records through SQLite. A set of task ids is split into chunks of
 * placeholders, one statement runs per chunk, and the partial results are put together in memory:
 * sums are added up, while rows are sorted and cut again. Reads go through the database's read
 * call and the delete through its exclusive call.
 */
#include "data/repositories/sqlite_time_entry_repository.h"

#include "core/database/handle/app_database.h"
#include "data/repositories/sql_id_chunks.h"
#include "domain/models/row_codec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A sum read back as a number truncated to an integer; NULL is 0.
qint64 secondsOf(const SqlRow &row)
{
    return row.value(u"total_seconds"_s).isNull() ? 0 : readTruncatedInteger(row, u"total_seconds"_s);
}

// "started_at DESC, id DESC" over rows of several statements.
bool newerFirst(const SqlRow &a, const SqlRow &b)
{
    // Compares the start as text, as the SQL order does, so rows from several chunks end up in the
    // order a single statement would give.
    const QString startedA = a.text(u"started_at"_s);
    const QString startedB = b.text(u"started_at"_s);
    if (startedA != startedB)
        return startedA > startedB;
    return a.integer(u"id"_s) > b.integer(u"id"_s);
}

} // namespace

qint64 SqliteTimeEntryRepository::totalSecondsForTasks(const std::set<qint64> &taskIds)
{
    if (taskIds.empty())
        return 0;
    const std::vector<qint64> ids(taskIds.begin(), taskIds.end());
    return _database.read([&](SqlConnection &db) {
        qint64 total = 0;
        // The ids come from a set, so no task falls into two chunks and none is counted twice. An
        // aggregate without GROUP BY returns one row even when nothing matches, which is why
        // front() is valid here.
        forEachIdChunk(ids, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
            total += secondsOf(db.query(u"SELECT COALESCE(SUM(total_seconds), 0) AS total_seconds FROM focus_task_totals "
                                        "WHERE task_id IN ("_s
                                            + placeholders + u")"_s,
                                        values)
                                   .front());
        });
        return total;
    });
}

std::vector<TimeEntry> SqliteTimeEntryRepository::listForTasks(const std::set<qint64> &taskIds, qint64 limit)
{
    if (taskIds.empty())
        return {};
    const std::vector<qint64> ids(taskIds.begin(), taskIds.end());
    return _database.read([&](SqlConnection &db) {
        // Each chunk gives its own newest rows; the newest of all of them are among those.
        std::vector<SqlRow> rows;
        std::size_t chunks = 0;
        forEachIdChunk(ids, [&](const QString &placeholders, std::vector<SqlValue> values) {
            ++chunks;
            // The limit belongs to the last placeholder, after the ids, so it must be appended
            // last.
            values.emplace_back(limit);
            const std::vector<SqlRow> chunkRows =
                db.query(u"SELECT * FROM time_entries WHERE task_id IN ("_s + placeholders
                             + u") ORDER BY started_at DESC, id DESC LIMIT ?"_s,
                         values);
            rows.insert(rows.end(), chunkRows.begin(), chunkRows.end());
        });
        // With a limit of 3 and two chunks, up to 6 rows arrive; they are sorted together and cut
        // to 3. A single chunk is already ordered and limited by SQL. A negative limit means no
        // limit to SQLite, so nothing is cut then either.
        if (chunks > 1) {
            std::stable_sort(rows.begin(), rows.end(), newerFirst);
            if (limit >= 0 && rows.size() > std::size_t(limit))
                rows.resize(std::size_t(limit));
        }
        std::vector<TimeEntry> entries;
        entries.reserve(rows.size());
        for (const SqlRow &row : rows)
            entries.push_back(TimeEntry::fromDatabaseMap(row));
        return entries;
    });
}

// A task without a row in the totals is absent from the map rather than present with 0.
std::map<qint64, qint64> SqliteTimeEntryRepository::totalSecondsByTask()
{
    return _database.read([](SqlConnection &db) {
        std::map<qint64, qint64> totals;
        for (const SqlRow &row : db.query(u"SELECT task_id, COALESCE(SUM(total_seconds), 0) AS total_seconds "
                                          "FROM focus_task_totals GROUP BY task_id"_s))
            totals[row.integer(u"task_id"_s)] = secondsOf(row);
        return totals;
    });
}

void SqliteTimeEntryRepository::deleteEntry(qint64 entryId)
{
    _database.exclusive([&](SqlConnection &db) { db.execute(u"DELETE FROM time_entries WHERE id = ?"_s, {entryId}); });
}

} // namespace orvel
