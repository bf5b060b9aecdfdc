/*
 * Maps a collaboration to and from its database row, with the details packed as JSON text in one
 * column. Reading unpacks that text through the details type, and writing packs it again, so the
 * details can gain fields without new columns. Edited copies keep both ids and the status.
 */
#include "domain/models/creator/collaborations/creator_collaboration.h"

#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorCollaboration CreatorCollaboration::fromDatabaseMap(const SqlRow &row)
{
    // The presence test comes first so that a query which did not select the column is treated
    // like a NULL value.
    const std::optional<QString> detailsJson =
        row.contains(u"details_json"_s) ? row.optionalText(u"details_json"_s) : std::nullopt;
    return CreatorCollaboration({
        .id = row.optionalInteger(u"id"_s),
        .syncId = row.optionalText(u"sync_id"_s),
        .title = row.text(u"title"_s),
        .statusSyncId = row.optionalText(u"status_sync_id"_s),
        .createdAt = readInstant(row, u"created_at"_s),
        .updatedAt = readInstant(row, u"updated_at"_s),
        .details = detailsJson ? CreatorCollaborationDetails::fromMap(parseJson(*detailsJson))
                               : CreatorCollaborationDetails{},
    });
}

SqlRow CreatorCollaboration::toDatabaseMap() const
{
    SqlRow row;
    // A new collaboration leaves the key out altogether, which lets the database supply the value;
    // an explicit NULL would be a value of its own.
    if (_f.syncId)
        row.set(u"sync_id"_s, *_f.syncId);
    row.set(u"title"_s, _f.title);
    // Written even when empty, unlike the sync id, so that saving can remove a status.
    row.set(u"status_sync_id"_s, _f.statusSyncId);
    row.set(u"details_json"_s, writeJson(_f.details.toMap()));
    row.set(u"created_at"_s, utcInstantValue(_f.createdAt));
    row.set(u"updated_at"_s, utcInstantValue(_f.updatedAt));
    return row;
}

CreatorCollaboration CreatorCollaboration::copyWith(const CreatorCollaborationChanges &changes) const
{
    CreatorCollaborationFields fields = _f;
    if (changes.title)
        fields.title = *changes.title;
    // Replaces the details as a whole; a caller changing one detail has to start from the present
    // ones.
    if (changes.details)
        fields.details = *changes.details;
    if (changes.createdAt)
        fields.createdAt = *changes.createdAt;
    // The update time does not advance by itself; the caller passes it with the edit.
    if (changes.updatedAt)
        fields.updatedAt = *changes.updatedAt;
    return CreatorCollaboration(std::move(fields));
}

} // namespace orvel
