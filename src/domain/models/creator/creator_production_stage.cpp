/*
 * Builds a production stage from its database row and checks even the columns it does not keep.
 * Results of those reads are dropped; they are there for the error a bad value raises.
 */
#include "domain/models/creator/creator_production_stage.h"

#include "core/errors/errors.h"
#include "domain/models/row_codec.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorProductionStage CreatorProductionStage::fromDatabaseMap(const SqlRow &row)
{
    // The columns the record does not keep must still hold values of their types.
    row.optionalInteger(u"id"_s);
    const QString baseStatus = row.text(u"base_status"_s);
    const std::optional<CreatorContentStatus> status = fromCode<CreatorContentStatus>(baseStatus);
    // There is no fallback status: the text is kept in the error so the bad row can be found.
    if (!status)
        throw FormatError(u"Unknown production stage base status: "_s + baseStatus);
    row.real(u"sort_order"_s);
    // Exactly 1 means archived; 0 or 2 does not.
    const bool isArchived = row.real(u"is_archived"_s) == 1.0;
    readInstant(row, u"created_at"_s);
    readInstant(row, u"updated_at"_s);
    return CreatorProductionStage({
        .syncId = row.optionalText(u"sync_id"_s),
        .name = row.text(u"name"_s),
        .baseStatus = *status,
        .isArchived = isArchived,
    });
}

} // namespace orvel
