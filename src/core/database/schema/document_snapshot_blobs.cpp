#include "core/database/schema/document_snapshot_blobs.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"

namespace orvel {
namespace {

StateError snapshotMismatch()
{
    return StateError(QStringLiteral("Belge kurtarma blobu içerik özetiyle eşleşmiyor; yazma durduruldu."));
}

} // namespace

QString documentSnapshotHash(const QString &snapshotJson)
{
    return sha256Hex(snapshotJson.toUtf8());
}

QString storeDocumentSnapshotBlob(SqlConnection &executor, const QString &snapshotJson)
{
    // The file keeps no unpaired surrogate (a bound text has them replaced), so such a text
    // can never read back as given.
    if (!QStringView(snapshotJson).isValidUtf16())
        throw snapshotMismatch();
    return storeDocumentSnapshotBlob(executor, snapshotJson.toUtf8());
}

QString storeDocumentSnapshotBlob(SqlConnection &executor, const QByteArray &snapshotUtf8)
{
    const QString hash = sha256Hex(snapshotUtf8);
    // OR IGNORE also skips a text that breaks the table's checks; the read-back below
    // then finds no row and refuses, so a blank snapshot is never stored.
    SqlStatement insert = executor.prepare(
        QStringLiteral("INSERT OR IGNORE INTO local_document_snapshot_blobs(hash, snapshot_json) VALUES (?, ?)"));
    insert.bind(1, hash);
    insert.bindUtf8(2, snapshotUtf8);
    while (insert.step()) {
    }
    SqlStatement stored = executor.prepare(
        QStringLiteral("SELECT snapshot_json FROM local_document_snapshot_blobs WHERE hash = ? LIMIT 1"));
    stored.bind(1, hash);
    if (stored.step() && stored.utf8Column(0) == QByteArrayView(snapshotUtf8))
        return hash;
    throw snapshotMismatch();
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
