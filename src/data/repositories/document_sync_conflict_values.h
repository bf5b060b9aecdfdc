#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QMap>
#include <QString>
#include <optional>

namespace orvel {

// The eight content values of a conflict row read by readDocumentSyncConflictRows, with the
// local snapshot's own text in place of its hash, as documentSyncConflictFingerprint takes them.
QMap<QString, std::optional<QString>> documentSyncConflictValues(const SqlRow &row);

} // namespace orvel
