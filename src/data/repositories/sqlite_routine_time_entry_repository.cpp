/*
 * Serves the stored time spans of routines: listings go through the read path and turn rows into
 * domain objects, while a delete goes through the exclusive write path.
 */
#include "data/repositories/sqlite_routine_time_entry_repository.h"

#include "core/database/handle/app_database.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Both bounds are strict: for a window of 10:00 to 12:00, an entry of 9:00 to 10:00 is left out,
// while one of 9:30 to 10:30 comes back whole, not clipped.
std::vector<RoutineTimeEntry> SqliteRoutineTimeEntryRepository::listBetween(const Instant &start, const Instant &end)
{
    return _database.read([&](SqlConnection &db) {
        std::vector<RoutineTimeEntry> entries;
        for (const SqlRow &row : db.query(u"SELECT * FROM routine_time_entries WHERE ended_at > ? AND started_at < ? "
                                          "ORDER BY started_at DESC, id DESC"_s,
                                          {utcInstantValue(start), utcInstantValue(end)}))
            entries.push_back(RoutineTimeEntry::fromDatabaseMap(row));
        return entries;
    });
}

void SqliteRoutineTimeEntryRepository::deleteEntry(qint64 entryId)
{
    _database.exclusive(
        [&](SqlConnection &db) { db.execute(u"DELETE FROM routine_time_entries WHERE id = ?"_s, {entryId}); });
}

} // namespace orvel
