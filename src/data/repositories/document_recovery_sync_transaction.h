#pragma once

#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/recovery/document_recovery_owner.h"
#include "domain/models/creator/recovery/document_revision_reason.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

namespace orvel {

class SqlConnection;
class SqliteDocumentRecoveryStore;

// What one sync apply transaction keeps of the creator documents it touches: each touched
// document's state before its first change and after the last, as revisions, and every
// refused change as a conflict row. Lives exactly as long as the apply transaction, and
// writes only in it, so everything it stored rolls back with a failed apply.
class DocumentRecoverySyncTransaction {
public:
    // StateError "Eşitleme kurtarma kapsamı doğrulanamadı." without an account or a scope.
    DocumentRecoverySyncTransaction(SqliteDocumentRecoveryStore &store, SqlConnection &transaction);

    // Stores the document's state before its first change in this transaction.
    void captureBefore(const QString &ownerSyncId, DocumentRevisionReason reason);
    // Records a refused remote change of the document as one conflict row.
    void recordUnapplied(const QString &fallbackTitle, const QString &intentsJson, const QString &remoteChangeJson,
                         const QString &ownerSyncId);
    // Stores the state after the changes of every captured document, and closes.
    void finish();

private:
    struct Captured {
        DocumentRecoveryOwner owner;
        DocumentRevisionSnapshot snapshot;
    };

    void _requireOpen() const;
    std::optional<Captured> _readSnapshot(const QString &ownerSyncId) const;
    // The cached read of `cache`, reading and remembering on the first ask.
    const std::optional<Captured> &_cached(std::map<QString, std::optional<Captured>> &cache,
                                           const QString &ownerSyncId) const;

    SqliteDocumentRecoveryStore &_store;
    SqlConnection &_transaction;
    QString _accountScope;
    QString _databaseScope;
    qint64 _generation;
    std::map<QString, QString> _initialOwners; // sync id -> created_at as stored
    QStringList _captured;
    std::map<QString, std::optional<Captured>> _beforeCache;
    std::map<QString, std::optional<Captured>> _conflictCache;
    bool _closed = false;
};

} // namespace orvel
