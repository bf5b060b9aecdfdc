/*
 * Saves creator documents around a sync apply, so that what the apply overwrites or refuses can
 * still be found. The constructor fixes the account, the database scope, the restore generation
 * and the documents present at the start, and each later snapshot read is checked against these.
 * captureBefore has to run before a document's change is written, because it reads the current
 * rows; recordUnapplied stores refused changes in between, and finish reads the captured documents
 * once more. After finish, all three refuse to run. Errors are thrown, leaving the rollback to the
 * owner of the transaction.
 */
#include "data/repositories/document_recovery_sync_transaction.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/document_snapshot_blobs.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "data/repositories/document_sync_conflict_values.h"
#include "data/repositories/sqlite_creator_workspace_store.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "domain/document/creator_revision_projection.h"
#include "domain/document/document_sync_conflict_fingerprint.h"
#include "domain/models/creator/creator_utc_text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Expects the query to give exactly one row and throws otherwise; a NULL or a value that is not
// text comes back as nullopt for the caller to judge.
std::optional<QString> singleText(SqlConnection &db, const QString &sql, const QString &column)
{
    const auto rows = db.query(sql);
    if (rows.size() != 1)
        throw StateError(u"Eşitleme kurtarma kapsamı doğrulanamadı."_s);
    return rows.front().value(column).isText() ? std::optional<QString>(rows.front().value(column).toText())
                                               : std::nullopt;
}

} // namespace

// The account is copied here, while it is still set, because later reads may find it NULL during
// the apply and then rely on this copy.
DocumentRecoverySyncTransaction::DocumentRecoverySyncTransaction(SqliteDocumentRecoveryStore &store,
                                                                 SqlConnection &transaction)
    : _store(store), _transaction(transaction), _generation(store.restoreGeneration())
{
    const std::optional<QString> account =
        singleText(transaction, u"SELECT account_id FROM sync_metadata WHERE id = 1"_s, u"account_id"_s);
    const std::optional<QString> scope =
        singleText(transaction, u"SELECT scope_id FROM local_document_recovery_scope WHERE id = 1"_s, u"scope_id"_s);
    if (!account || account->trimmed().isEmpty() || !scope || scope->isEmpty())
        throw StateError(u"Eşitleme kurtarma kapsamı doğrulanamadı."_s);
    _accountScope = *account;
    _databaseScope = *scope;
    // Remembers which documents existed before the apply: only these are captured, and their
    // creation times later show whether a sync id still means the same document.
    for (const SqlRow &row : transaction.query(u"SELECT sync_id, created_at FROM creator_content_ideas"_s))
        if (row.value(u"sync_id"_s).isText())
            _initialOwners[row.value(u"sync_id"_s).toText()] = row.optionalText(u"created_at"_s).value_or(QString());
}

void DocumentRecoverySyncTransaction::_requireOpen() const
{
    if (_closed)
        throw StateError(u"Eşitleme kurtarma işlemi kapandı."_s);
}

void DocumentRecoverySyncTransaction::captureBefore(const QString &ownerSyncId, DocumentRevisionReason reason)
{
    _requireOpen();
    // This comes before the early return on purpose: a document captured already can change again,
    // and a later conflict must show its state at that time rather than an older copy.
    _conflictCache.erase(ownerSyncId); // its document is about to change
    // A document the apply itself creates has no earlier state to keep. For one captured already,
    // a second checkpoint would store a state halfway through the apply as if it were the one
    // before it.
    if (!_initialOwners.contains(ownerSyncId) || _captured.contains(ownerSyncId))
        return;
    if (const std::optional<Captured> &before = _cached(_beforeCache, ownerSyncId))
        _store.checkpointForOwner(_transaction, before->owner, before->snapshot, reason);
    _captured.append(ownerSyncId);
}

void DocumentRecoverySyncTransaction::recordUnapplied(const QString &fallbackTitle, const QString &intentsJson,
                                                      const QString &remoteChangeJson, const QString &ownerSyncId)
{
    _requireOpen();
    // When the document does not exist locally, the conflict is still recorded, with no creation
    // time or snapshot and with the caller's fallback title.
    const std::optional<Captured> &local = _cached(_conflictCache, ownerSyncId);
    const std::optional<QString> snapshotJson =
        local ? std::optional<QString>(local->snapshot.encoded()) : std::nullopt;
    const std::optional<QString> createdAt = local ? std::optional<QString>(local->owner.createdAt) : std::nullopt;
    const QString title = local ? local->snapshot.title() : fallbackTitle;
    // The fingerprint covers the whole content of the conflict and doubles as the row's key, so
    // the same refusal met in a later sync maps to the same row, while a changed local document
    // gives a new one.
    const QString fingerprint = documentSyncConflictFingerprint({{u"owner_sync_id"_s, ownerSyncId},
                                                                 {u"owner_created_at"_s, createdAt},
                                                                 {u"database_scope"_s, _databaseScope},
                                                                 {u"account_scope"_s, _accountScope},
                                                                 {u"title"_s, title},
                                                                 {u"local_snapshot_json"_s, snapshotJson},
                                                                 {u"local_intents_json"_s, intentsJson},
                                                                 {u"remote_change_json"_s, remoteChangeJson}});
    // The row holds only the hash; the snapshot text goes to the blob store, from which the read
    // below gets it back.
    const std::optional<QString> hash =
        snapshotJson ? std::optional<QString>(storeDocumentSnapshotBlob(_transaction, *snapshotJson)) : std::nullopt;
    // An identical conflict already stored keeps its id and time.
    _transaction.execute(u"INSERT OR IGNORE INTO local_document_sync_conflicts (record_key, owner_sync_id, "
                         "owner_created_at, database_scope, account_scope, title, local_snapshot_hash, "
                         "local_intents_json, remote_change_json, fingerprint, created_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                         {fingerprint, ownerSyncId, createdAt, _databaseScope, _accountScope, title, hash, intentsJson,
                          remoteChangeJson, fingerprint, _store.nowText()});
    // INSERT OR IGNORE also skips a row that breaks a constraint without raising an error, so the
    // row is read back and its fingerprint worked out again from the stored values. A missing or
    // differing copy throws, which keeps the sync from going on without a record of what it
    // refused.
    const auto rows = readDocumentSyncConflictRows(_transaction, u"c.record_key = ?"_s, {fingerprint});
    if (rows.size() != 1 || documentSyncConflictFingerprint(documentSyncConflictValues(rows.front())) != fingerprint)
        throw StateError(u"Çakışma kopyası doğrulanamadı; eşitleme geri alındı."_s);
}

void DocumentRecoverySyncTransaction::finish()
{
    _requireOpen();
    // Reads afresh instead of through the caches, which may hold states from before the last
    // change. A document deleted by the apply reads as nullopt and gets no closing revision; its
    // earlier one stays.
    for (const QString &ownerSyncId : std::as_const(_captured))
        if (const std::optional<Captured> after = _readSnapshot(ownerSyncId))
            _store.checkpointForOwner(_transaction, after->owner, after->snapshot, DocumentRevisionReason::conflict);
    _closed = true;
}

// A missing document is remembered as nullopt too, so it is not looked up again until its entry is
// erased. The returned reference stays valid while other documents are added, as map insertions do
// not move entries, but not past an erase of its own.
const std::optional<DocumentRecoverySyncTransaction::Captured> &
DocumentRecoverySyncTransaction::_cached(std::map<QString, std::optional<Captured>> &cache,
                                         const QString &ownerSyncId) const
{
    auto found = cache.find(ownerSyncId);
    if (found == cache.end())
        found = cache.emplace(ownerSyncId, _readSnapshot(ownerSyncId)).first;
    return found->second;
}

std::optional<DocumentRecoverySyncTransaction::Captured>
DocumentRecoverySyncTransaction::_readSnapshot(const QString &ownerSyncId) const
{
    // A changed generation means the database was restored since the constructor ran, so what was
    // remembered then no longer describes it.
    if (_store.restoreGeneration() != _generation)
        throw StateError(u"Eşitleme sırasında veritabanı değişti."_s);
    const auto metadata = _transaction.query(u"SELECT account_id FROM sync_metadata WHERE id = 1"_s);
    const auto scopes = _transaction.query(u"SELECT scope_id FROM local_document_recovery_scope WHERE id = 1"_s);
    // The apply store suspends the account while it applies.
    if (metadata.size() != 1 || scopes.size() != 1
        || !(metadata.front().value(u"account_id"_s).isNull()
             || metadata.front().optionalText(u"account_id"_s) == _accountScope)
        || scopes.front().optionalText(u"scope_id"_s) != _databaseScope)
        throw StateError(u"Eşitleme kurtarma kapsamı değişti."_s);
    const auto ideas = _transaction.query(
        u"SELECT id, created_at, title, markdown_body FROM creator_content_ideas WHERE sync_id = ? LIMIT 1"_s,
        {ownerSyncId});
    if (ideas.empty())
        return std::nullopt;
    const SqlRow &idea = ideas.front();
    const std::optional<Instant> createdAt =
        idea.value(u"created_at"_s).isText() ? Instant::tryParse(idea.text(u"created_at"_s)) : std::nullopt;
    if (!createdAt)
        throw StateError(u"Belgenin oluşturulma kimliği geçersiz."_s);
    // The same sync id with another creation time is a different document, whose state must not
    // join this one's history. Moments are compared, not texts, so 10:00Z and 13:00+03:00 match.
    // Documents that arrived during the apply have nothing to compare with.
    if (const auto initial = _initialOwners.find(ownerSyncId); initial != _initialOwners.end()) {
        const std::optional<Instant> initialAt = Instant::tryParse(initial->second);
        if (!initialAt || !initialAt->isAtSameMomentAs(*createdAt))
            throw StateError(u"Eşitleme kurtarma kaynağının kimliği değişti."_s);
    }
    const qint64 ideaId = idea.integer(u"id"_s);
    QList<CreatorIdeaTask> tasks;
    for (const SqlRow &row : _transaction.query(u"SELECT * FROM creator_idea_tasks WHERE idea_id = ?"_s, {ideaId}))
        tasks.append(CreatorIdeaTask::fromDatabaseMap(row));
    SqliteCreatorWorkspaceStore workspace(_store.database());
    // Reading the layout through the same transaction lets it show the apply's uncommitted
    // changes, in step with the title, body and tasks read above.
    const std::optional<Json> layout = workspace.readLayoutInTransaction(_transaction, ideaId);
    // The owner takes the remembered account, since the stored one may be NULL at this point.
    return Captured{DocumentRecoveryOwner{ownerSyncId, creatorUtcText(*createdAt), _accountScope, _databaseScope},
                    creatorCanonicalRevision(layout, idea.optionalText(u"markdown_body"_s), tasks,
                                             idea.optionalText(u"title"_s).value_or(QString()))};
}

} // namespace orvel
