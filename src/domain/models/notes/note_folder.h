#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QString>
#include <optional>

namespace orvel {

// A folder of the notes tree; its revision is the identity a change names.
struct NoteFolder {
    QString id;
    QString name;
    std::optional<QString> parentId; // none: at the root
    qint64 revision = 1;

    // From a note_folders row; its trash time is read too (a text that is no time fails
    // the read) but not kept.
    static NoteFolder fromDatabaseMap(const SqlRow &row);

    bool operator==(const NoteFolder &other) const = default;
};

} // namespace orvel
