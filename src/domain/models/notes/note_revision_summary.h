#pragma once

#include "core/database/sqlite/sql_value.h"
#include "core/utils/instant.h"

#include <QString>

namespace orvel {

// One kept state of a note, without its snapshot.
struct NoteRevisionSummary {
    QString id;
    QString documentId;
    qint64 sourceRevision = 1; // the note's revision the kept state had
    QString reason;            // the stored code of a NoteRevisionReason
    Instant createdAt;

    static NoteRevisionSummary fromDatabaseMap(const SqlRow &row);

    bool operator==(const NoteRevisionSummary &other) const = default;
};

} // namespace orvel
