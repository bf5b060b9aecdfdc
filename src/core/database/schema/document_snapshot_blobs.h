#pragma once

#include "core/database/sqlite/sql_value.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace orvel {

class SqlConnection;

// SHA-256 of the text's UTF-8 bytes as 64 lower-case hex digits; the text is not reformatted.
QString documentSnapshotHash(const QString &snapshotJson);

// Stores the text under its digest (never overwriting a stored blob) and returns the digest.
// Throws StateError when the stored blob of that digest is not exactly this text.
QString storeDocumentSnapshotBlob(SqlConnection &executor, const QString &snapshotJson);
// The same for a text given as its UTF-8 bytes, which must be well-formed: a long snapshot
// is hashed, written and compared as it is, without a UTF-16 copy of it on the way.
QString storeDocumentSnapshotBlob(SqlConnection &executor, const QByteArray &snapshotUtf8);

// At most one row of local_document_sync_conflicts (alias `c`) matching `condition`, with
// every column of the conflict and its verified `local_snapshot_json`. `condition` is a
// fixed SQL text of the caller with "?" placeholders bound to `arguments`.
std::vector<SqlRow> readDocumentSyncConflictRows(SqlConnection &transaction, const QString &condition,
                                                 const std::vector<SqlValue> &arguments);

} // namespace orvel
