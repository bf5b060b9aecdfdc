#include "core/database/schema/schema_maintenance.h"

#include "core/database/sqlite/sql_connection.h"

namespace orvel {

namespace {

constexpr qint64 kCompactionFreeBytes = 33554432;

qint64 pragmaInteger(SqlConnection &database, const QString &pragma)
{
    const std::vector<SqlRow> rows = database.query(pragma);
    if (rows.size() != 1 || rows.front().size() != 1)
        throw StateError(QStringLiteral("%1 did not answer one value.").arg(pragma));
    return rows.front().entries().front().second.toInteger(pragma);
}

} // namespace

bool freeSpaceWarrantsCompaction(qint64 pageSize, qint64 pageCount, qint64 freePageCount)
{
    // With 4096-byte pages this bound needs 8192 free pages; the quarter test below then passes
    // for files of up to 32768 pages.
    if (pageSize * freePageCount < kCompactionFreeBytes)
        return false;
    return freePageCount * 4 >= pageCount;
}

// SQLite refuses VACUUM inside an open transaction, so this has to be called outside one to have
// an effect.
void compactLargeFreeSpace(SqlConnection &database)
{
    try {
        const qint64 pageSize = pragmaInteger(database, QStringLiteral("PRAGMA page_size"));
        const qint64 pageCount = pragmaInteger(database, QStringLiteral("PRAGMA page_count"));
        const qint64 freePages = pragmaInteger(database, QStringLiteral("PRAGMA freelist_count"));
        if (freeSpaceWarrantsCompaction(pageSize, pageCount, freePages))
            database.execute(QStringLiteral("VACUUM"));
    } catch (const SqliteError &) {
        // A file that cannot be rebuilt now stays as it is; the marker still moves on.
    }
}

} // namespace orvel
