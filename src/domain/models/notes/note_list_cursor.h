#pragma once

#include "core/utils/instant.h"

#include <QString>

namespace orvel {

// Where a note list page ended: the update time and id of its last note.
struct NoteListCursor {
    Instant updatedAt;
    QString id;

    bool operator==(const NoteListCursor &other) const = default;
};

} // namespace orvel
