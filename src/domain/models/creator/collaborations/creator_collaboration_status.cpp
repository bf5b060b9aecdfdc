/*
 * Maps a collaboration status between its database row and its fields, and makes renamed copies.
 * The id is read from the row but not written back.
 */
#include "domain/models/creator/collaborations/creator_collaboration_status.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorCollaborationStatus CreatorCollaborationStatus::fromDatabaseMap(const SqlRow &row)
{
    return CreatorCollaborationStatus({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .name = row.text(u"name"_s),
        .sortOrder = row.real(u"sort_order"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .updatedAt = readInstant(row, u"updated_at"_s),
    });
}

SqlRow CreatorCollaborationStatus::toDatabaseMap() const
{
    SqlRow row;
    // Left out rather than written as null, because the database fills in a missing sync id.
    if (_f.syncId)
        row.set(u"sync_id"_s, *_f.syncId);
    row.set(u"name"_s, _f.name);
    row.set(u"sort_order"_s, _f.sortOrder);
    row.set(u"created_at"_s, utcInstantValue(_f.createdAt));
    row.set(u"updated_at"_s, utcInstantValue(_f.updatedAt));
    return row;
}

CreatorCollaborationStatus CreatorCollaborationStatus::copyWith(const CreatorCollaborationStatusChanges &changes) const
{
    // Only the name can change here; the copy keeps the old updatedAt, and the sort order and ids
    // as well.
    CreatorCollaborationStatusFields fields = _f;
    if (changes.name)
        fields.name = *changes.name;
    return CreatorCollaborationStatus(std::move(fields));
}

} // namespace orvel
