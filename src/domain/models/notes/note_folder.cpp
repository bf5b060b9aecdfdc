/*
 * Turns a row into a folder, where a null parent id stays unset and so places it at the root.
 */
#include "domain/models/notes/note_folder.h"

#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {

NoteFolder NoteFolder::fromDatabaseMap(const SqlRow &row)
{
    // NULL passes here, so only a stored trash time is checked.
    optionalNoteStoredInstant(row, u"trashed_at"_s);
    return {.id = row.text(u"id"_s),
            .name = row.text(u"name"_s),
            .parentId = row.optionalText(u"parent_id"_s),
            .revision = row.integer(u"revision"_s)};
}

} // namespace orvel
