/*
 * Builds a draft's short description from a database row, with the update time converted to UTC by
 * the reader the notes models share.
 */
#include "domain/models/notes/note_draft.h"

#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {

NoteDraftSummary NoteDraftSummary::fromDatabaseMap(const SqlRow &row)
{
    return {.id = row.text(u"id"_s),
            .documentId = row.text(u"document_id"_s),
            .title = row.text(u"title"_s),
            .baseRevision = row.integer(u"base_revision"_s),
            .updatedAt = noteStoredInstant(row, u"updated_at"_s)};
}

} // namespace orvel
