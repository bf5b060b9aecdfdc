/*
 * Reads the row of one kept revision. The reason stays the raw stored text, so a code the enum
 * does not know passes through unchanged.
 */
#include "domain/models/notes/note_revision_summary.h"

#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {

NoteRevisionSummary NoteRevisionSummary::fromDatabaseMap(const SqlRow &row)
{
    return {.id = row.text(u"id"_s),
            .documentId = row.text(u"document_id"_s),
            .sourceRevision = row.integer(u"source_revision"_s),
            .reason = row.text(u"reason"_s),
            .createdAt = noteStoredInstant(row, u"created_at"_s)};
}

} // namespace orvel
