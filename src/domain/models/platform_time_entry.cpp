/*
 * Converts a tracked stretch of platform time between its database row and its in-memory form.
 * Start and end are local in memory and UTC in the written row. Note and source have fallbacks on
 * reading, an empty text and "timer".
 */
#include "domain/models/platform_time_entry.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {
PlatformTimeEntry PlatformTimeEntry::fromDatabaseMap(const SqlRow &row)
{
    row.optionalInteger(u"id"_s); // must be an integer or null, though it is not kept
    return PlatformTimeEntry({
        .syncId = row.optionalText(u"sync_id"_s),
        .platformId = row.integer(u"platform_id"_s),
        .startedAt = readLocalInstant(row, u"started_at"_s),
        .endedAt = readLocalInstant(row, u"ended_at"_s),
        .durationSeconds = readTruncatedInteger(row, u"duration_seconds"_s),
        .note = readTextOr(row, u"note"_s, QString()),
        .source = readTextOr(row, u"source"_s, u"timer"_s),
    });
}

SqlRow PlatformTimeEntry::toDatabaseMap() const
{
    SqlRow row;
    // The key is left out rather than set to NULL, so whoever writes the row can tell that no sync
    // id was given.
    if (_f.syncId)
        row.set(u"sync_id"_s, *_f.syncId);
    row.set(u"platform_id"_s, _f.platformId);
    row.set(u"started_at"_s, utcInstantValue(_f.startedAt));
    row.set(u"ended_at"_s, utcInstantValue(_f.endedAt));
    row.set(u"duration_seconds"_s, _f.durationSeconds);
    row.set(u"note"_s, _f.note);
    row.set(u"source"_s, _f.source);
    return row;
}

} // namespace orvel
