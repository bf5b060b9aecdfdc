#pragma once

#include "core/utils/clock.h"
#include "domain/models/creator/recovery/document_revision_reason.h"
#include "domain/repositories/creator_recovery_store_port.h"

#include <functional>
#include <memory>

namespace orvel {

class AppDatabase;
class DocumentRecoverySyncTransaction;
class SqlConnection;

// The local history of creator documents on this device: drafts of editing sessions and
// revisions over content-addressed snapshot blobs, keyed by the document's recovery owner.
// Nothing here is synchronised or ever deleted. Every write is one transaction under
// AppDatabase::exclusive that starts with the checks it needs; every read runs on the read
// connection and is refused when a restore replaced the file before or during it.
class SqliteDocumentRecoveryStore : public CreatorRecoveryStorePort {
public:
    using IdSource = std::function<QString()>;

    explicit SqliteDocumentRecoveryStore(AppDatabase &database, Clock clock = systemClock, IdSource newId = {});

    AppDatabase &database() const { return _database; }

    qint64 restoreGeneration() const override;
    DocumentDraftSession bindCreatorEditor(const DocumentRevisionSnapshot &loaded,
                                           const std::optional<QString> &layoutJson,
                                           const QList<CreatorIdeaTask> &tasks, qint64 generation,
                                           const CreatorContentIdea &idea) override;
    void verifySession(const DocumentDraftSession &session) override;

    // Drafts (sqlite_document_recovery_drafts.cpp).
    std::optional<DocumentDraftReceipt> writeDraft(const DocumentDraftSession &session, qint64 sequence,
                                                   const DocumentRevisionSnapshot &draft) override;
    bool acknowledgeSaved(const DocumentDraftSession &session, const DocumentDraftReceipt &receipt,
                          const DocumentRevisionSnapshot &saved) override;
    std::vector<DocumentDraftSummary> recoverableDrafts(qint64 ideaId) override;
    std::optional<DocumentRecoveryDraft> readDraft(qint64 ideaId, const QString &sessionId) override;

    // Revisions (sqlite_document_recovery_revisions.cpp).
    QString checkpoint(const DocumentDraftSession &session, const DocumentRevisionSnapshot &snapshot) override;
    std::vector<DocumentRevisionSummary> revisions(qint64 ideaId, std::optional<qint64> beforeRowid = std::nullopt,
                                                   qint64 pageSize = 200) override;
    std::optional<DocumentRevisionSnapshot> readRevision(qint64 ideaId, const QString &revisionId) override;

    // Inside the caller's write transaction: checks the session, then stores the revision.
    QString checkpointInTransaction(SqlConnection &transaction, const DocumentDraftSession &session,
                                    const DocumentRevisionSnapshot &snapshot,
                                    DocumentRevisionReason reason = DocumentRevisionReason::checkpoint);
    // The stored snapshot of the selected draft or revision, proven to be the one previewed.
    DocumentRevisionSnapshot readSelectedInTransaction(SqlConnection &transaction, const DocumentDraftSession &session,
                                                       const DocumentRecoveryReference &reference,
                                                       const DocumentRevisionSnapshot &previewed);
    // After a restore of the draft `reference` into its document, now `restored`: that draft is
    // marked saved, so it is no longer offered.
    void settleRestoredDraftInTransaction(SqlConnection &transaction, const DocumentDraftSession &session,
                                          const DocumentRecoveryReference &reference,
                                          const DocumentRevisionSnapshot &restored);
    // Runs `action` in one write transaction after the session check.
    template <class Action>
    auto inSessionTransaction(const DocumentDraftSession &session, Action &&action);
    // The capture of remote changes bound to a sync apply's open write transaction.
    std::unique_ptr<DocumentRecoverySyncTransaction> bindSyncTransaction(SqlConnection &transaction);

    // The revision core: stores `snapshot` for `owner` unless the owner's latest revision
    // already holds exactly it; the id of the revision that holds it.
    QString checkpointForOwner(SqlConnection &transaction, const DocumentRecoveryOwner &owner,
                               const DocumentRevisionSnapshot &snapshot, DocumentRevisionReason reason);
    // The owner of idea `ideaId` as stored now.
    static DocumentRecoveryOwner readOwner(SqlConnection &executor, qint64 ideaId, bool requireActive = false);
    // The current time as stored: UTC ISO-8601.
    QString nowText() const;
    QString newId() const;

private:
    void _checkSession(SqlConnection &transaction, const DocumentDraftSession &session) const;
    // Runs `action` in a write transaction, committing when it returns.
    template <class Action>
    auto _write(Action &&action);
    // Runs `action` in a read transaction guarded by the restore generation.
    template <class Action>
    auto _readOnly(Action &&action);
    void _runWrite(const std::function<void(SqlConnection &)> &action);
    void _runRead(const std::function<void(SqlConnection &)> &action);

    AppDatabase &_database;
    Clock _clock;
    IdSource _newId;
};

template <class Action>
auto SqliteDocumentRecoveryStore::_write(Action &&action)
{
    using Result = std::invoke_result_t<Action &, SqlConnection &>;
    if constexpr (std::is_void_v<Result>) {
        _runWrite([&](SqlConnection &db) { action(db); });
    } else {
        std::optional<Result> result;
        _runWrite([&](SqlConnection &db) { result.emplace(action(db)); });
        return std::move(*result);
    }
}

template <class Action>
auto SqliteDocumentRecoveryStore::_readOnly(Action &&action)
{
    using Result = std::invoke_result_t<Action &, SqlConnection &>;
    std::optional<Result> result;
    _runRead([&](SqlConnection &db) { result.emplace(action(db)); });
    return std::move(*result);
}

template <class Action>
auto SqliteDocumentRecoveryStore::inSessionTransaction(const DocumentDraftSession &session, Action &&action)
{
    return _write([&](SqlConnection &db) {
        _checkSession(db, session);
        return action(db);
    });
}

} // namespace orvel
