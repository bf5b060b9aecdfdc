#pragma once

#include "domain/models/notes/note_list_cursor.h"
#include "domain/models/notes/note_summary.h"

#include <optional>
#include <vector>

namespace orvel {

// One page of a note list, newest first; the cursor of its last note when more follow.
struct NoteListPage {
    std::vector<NoteSummary> items;
    std::optional<NoteListCursor> nextCursor;
};

} // namespace orvel
