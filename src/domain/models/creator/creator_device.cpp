/*
 * Maps an inventory record between its database row and its fields. The row that is written has no
 * id.
 */
#include "domain/models/creator/creator_device.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorDevice CreatorDevice::fromDatabaseMap(const SqlRow &row)
{
    // The id, both dates and the category are read as optional; the name and creation time go
    // through the readers for required values.
    return CreatorDevice({
        .id = row.optionalInteger(u"id"_s),
        .name = row.text(u"name"_s),
        .dueDate = readOptionalInstant(row, u"due_date"_s),
        .receivedDate = readOptionalInstant(row, u"received_date"_s),
        .categoryId = row.optionalInteger(u"category_id"_s),
        .createdAt = readInstant(row, u"created_at"_s),
    });
}

SqlRow CreatorDevice::toDatabaseMap() const
{
    return SqlRow{
        {u"name"_s, _f.name},
        {u"due_date"_s, instantValue(_f.dueDate)},
        {u"received_date"_s, instantValue(_f.receivedDate)},
        {u"category_id"_s, _f.categoryId},
        {u"created_at"_s, _f.createdAt.toIsoString()},
    };
}

} // namespace orvel
