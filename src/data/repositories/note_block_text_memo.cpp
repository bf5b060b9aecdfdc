/*
 * Keeps notes in a short vector ordered by use, searched linearly and reordered on each request.
 */
#include "data/repositories/note_block_text_memo.h"

#include <algorithm>

namespace orvel {

NoteBlockTextMemo::Blocks &NoteBlockTextMemo::note(const QString &noteId)
{
    const auto found =
        std::find_if(_notes.begin(), _notes.end(), [&](const auto &entry) { return entry.first == noteId; });
    if (found != _notes.end()) {
        // Moves the found note to the end and keeps the others in order, so the front stays the
        // one to drop.
        std::rotate(found, found + 1, _notes.end());
    } else {
        if (_notes.size() == kNotes)
            _notes.erase(_notes.begin());
        _notes.emplace_back(noteId, Blocks());
    }
    return _notes.back().second;
}

} // namespace orvel
