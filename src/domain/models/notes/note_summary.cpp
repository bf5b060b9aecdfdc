/*
 * Maps a note row to its summary. Folder, trash time and search excerpt may be empty, while the
 * other columns must hold a value. Both required times come out in UTC, so a list cursor taken
 * from the summary is in UTC too.
 */
#include "domain/models/notes/note_summary.h"

#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {

NoteSummary NoteSummary::fromDatabaseMap(const SqlRow &row)
{
    return NoteSummary({.id = row.text(u"id"_s),
                        .title = row.text(u"title"_s),
                        .folderId = row.optionalText(u"folder_id"_s),
                        .revision = row.integer(u"revision"_s),
                        .createdAt = noteStoredInstant(row, u"created_at"_s),
                        .updatedAt = noteStoredInstant(row, u"updated_at"_s),
                        .trashedAt = optionalNoteStoredInstant(row, u"trashed_at"_s),
                        .searchExcerpt = row.optionalText(u"search_excerpt"_s)});
}

} // namespace orvel
