#pragma once

#include "domain/document/text_document_block.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

namespace orvel {

// What a block is stored as in its note_blocks row, in UTF-8: its compact JSON and its
// folded search text.
struct NoteBlockTexts {
    QByteArray blockJson;
    QByteArray searchText;
};

// The row texts of the blocks the store wrote lately, each kept with the block it was
// worked out from, for the few notes written last. Working them out serialises and folds
// the block; a save that passes an equal block takes the kept texts instead, so a save of
// a long note works out only the blocks that changed. The texts follow from the block
// alone, so what is kept never goes stale whatever the file holds: the save still
// compares them with the stored row.
class NoteBlockTextMemo {
public:
    struct Kept {
        TextDocumentBlock block;
        NoteBlockTexts texts;
    };
    using Blocks = QHash<QString, Kept>; // by block id

    // The blocks kept for the note, which becomes the most recent one; empty for a note
    // not kept. The reference holds until the next call.
    Blocks &note(const QString &noteId);

private:
    static constexpr std::size_t kNotes = 8;

    std::vector<std::pair<QString, Blocks>> _notes; // the most recent last
};

} // namespace orvel
