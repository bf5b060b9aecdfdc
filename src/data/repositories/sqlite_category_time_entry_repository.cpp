/*
 * Serves a category's time entries straight from their table, keeping no state beyond the database
 * handle. The list and the total are separate reads, so a write between the two calls can make
 * them disagree.
 */
#include "data/repositories/sqlite_category_time_entry_repository.h"

#include "core/database/handle/app_database.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::vector<CategoryTimeEntry> SqliteCategoryTimeEntryRepository::listForCategory(qint64 categoryId)
{
    return _database.read([&](SqlConnection &db) {
        std::vector<CategoryTimeEntry> entries;
        // The cap applies to the list alone; the total below still counts entries older than the
        // newest 200.
        for (const SqlRow &row : db.query(u"SELECT * FROM category_time_entries WHERE category_id = ? "
                                          "ORDER BY started_at DESC, id DESC LIMIT 200"_s,
                                          {categoryId}))
            entries.push_back(CategoryTimeEntry::fromDatabaseMap(row));
        return entries;
    });
}

qint64 SqliteCategoryTimeEntryRepository::totalSecondsForCategory(qint64 categoryId)
{
    return _database.read([&](SqlConnection &db) {
        // An aggregate without GROUP BY yields one row even when nothing matches, so front() is
        // valid; SUM is then NULL and COALESCE turns it into 0.
        const SqlRow row = db.query(u"SELECT COALESCE(SUM(duration_seconds), 0) AS total_seconds "
                                    "FROM category_time_entries WHERE category_id = ?"_s,
                                    {categoryId})
                               .front();
        return readTruncatedInteger(row, u"total_seconds"_s);
    });
}

void SqliteCategoryTimeEntryRepository::deleteEntry(qint64 entryId)
{
    _database.exclusive(
        [&](SqlConnection &db) { db.execute(u"DELETE FROM category_time_entries WHERE id = ?"_s, {entryId}); });
}

} // namespace orvel
