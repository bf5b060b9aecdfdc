/*
 * Converts a platform record to and from its database row. The id is read but not written, so a
 * caller of toDatabaseMap() needs id() to say which row is meant.
 */
#include "domain/models/creator/creator_platform.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorPlatform CreatorPlatform::fromDatabaseMap(const SqlRow &row)
{
    // A row without a priority gets 3, the field's own default.
    return CreatorPlatform({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .name = row.text(u"name"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .priority = row.optionalInteger(u"priority"_s).value_or(3),
    });
}

SqlRow CreatorPlatform::toDatabaseMap() const
{
    SqlRow row;
    if (_f.syncId)
        row.set(u"sync_id"_s, *_f.syncId);
    row.set(u"name"_s, _f.name);
    row.set(u"priority"_s, _f.priority);
    row.set(u"created_at"_s, _f.createdAt.toIsoString());
    return row;
}

} // namespace orvel
