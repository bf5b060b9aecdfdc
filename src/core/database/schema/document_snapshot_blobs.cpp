#include "core/database/schema/document_snapshot_blobs.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"

namespace orvel {

QString documentSnapshotHash(const QString &snapshotJson)
{
    return sha256Hex(snapshotJson.toUtf8());
}

QString storeDocumentSnapshotBlob(SqlConnection &executor, const QString &snapshotJson)
{
    const QString hash = documentSnapshotHash(snapshotJson);
    // OR IGNORE also skips a text that breaks the table's checks; the read-back below
    // then finds no row and refuses, so a blank snapshot is never stored.
    executor.execute(
        QStringLiteral("INSERT OR IGNORE INTO local_document_snapshot_blobs(hash, snapshot_json) VALUES (?, ?)"),
        {hash, snapshotJson});
    const auto rows = executor.query(
        QStringLiteral("SELECT snapshot_json FROM local_document_snapshot_blobs WHERE hash = ? LIMIT 1"), {hash});
    if (rows.size() == 1) {
        const SqlValue &stored = rows.front().value(QStringLiteral("snapshot_json"));
        if (stored.isText() && stored.toText() == snapshotJson)
            return hash;
    }
    throw StateError(QStringLiteral("Belge kurtarma blobu içerik özetiyle eşleşmiyor; yazma durduruldu."));
}

std::vector<SqlRow> readDocumentSyncConflictRows(SqlConnection &transaction, const QString &condition,
                                                 const std::vector<SqlValue> &arguments)
{
    auto rows = transaction.query(
        QStringLiteral("SELECT c.*, b.snapshot_json AS local_snapshot_json "
                       "FROM local_document_sync_conflicts AS c "
                       "LEFT JOIN local_document_snapshot_blobs AS b ON b.hash = c.local_snapshot_hash "
                       "WHERE ")
            + condition + QStringLiteral(" LIMIT 1"),
        arguments);
    if (rows.size() == 1) {
        const SqlValue &hash = rows.front().value(QStringLiteral("local_snapshot_hash"));
        if (!hash.isNull()) {
            const SqlValue &json = rows.front().value(QStringLiteral("local_snapshot_json"));
            if (!hash.isText() || !json.isText() || documentSnapshotHash(json.toText()) != hash.toText())
                throw StateError(QStringLiteral("Belge çakışma kurtarma blobu doğrulanamadı."));
        }
    }
    return rows;
}

} // namespace orvel
