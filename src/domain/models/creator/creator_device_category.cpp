/*
 * Maps an inventory category between its database row and its fields. Neither the id nor the sync
 * id is written back.
 */
#include "domain/models/creator/creator_device_category.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorDeviceCategory CreatorDeviceCategory::fromDatabaseMap(const SqlRow &row)
{
    // A null sort order reads as 0.0, and writing the category back then stores that 0.0 in place
    // of the null.
    return CreatorDeviceCategory({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .name = row.text(u"name"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .sortOrder = row.optionalReal(u"sort_order"_s).value_or(0.0),
    });
}

SqlRow CreatorDeviceCategory::toDatabaseMap() const
{
    return SqlRow{
        {u"name"_s, _f.name},
        {u"created_at"_s, _f.createdAt.toIsoString()},
        {u"sort_order"_s, _f.sortOrder},
    };
}

} // namespace orvel
