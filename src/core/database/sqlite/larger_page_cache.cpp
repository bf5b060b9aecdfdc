/*
 * Raises a connection's page cache and returns the previous setting, which the caller must hand to
 * restorePageCache afterwards.
 */
#include "core/database/sqlite/larger_page_cache.h"

namespace orvel {

qint64 enlargePageCache(SqlConnection &db)
{
    const qint64 usual = db.query(QStringLiteral("PRAGMA cache_size")).front().integer(QStringLiteral("cache_size"));
    db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kLargerPageCacheKibibytes));
    return usual;
}

// `usual` keeps its sign: SQLite reads a negative cache_size as KiB, a positive one as pages.
void restorePageCache(SqlConnection &db, qint64 usual)
{
    db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(usual));
}

} // namespace orvel
