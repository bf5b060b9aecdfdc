/*
 * Keeps creator documents recoverable while remote changes are applied inside one write
 * transaction. Both entry points first resolve a change to the sync ids of the ideas that own the
 * affected document; a change without such an owner has no effect here. `before` captures the
 * owners' documents ahead of the write, and `retainUnapplied` records a refused remote change
 * beside the local intents still queued for it. They share one capture object bound to the
 * caller's transaction, so owner lookups see the rows as they stand at the time of the call.
 */
#include "data/repositories/sqlite_creator_sync_recovery.h"

#include "core/database/sqlite/sql_connection.h"
#include "domain/document/document_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kLayoutPrefix = u"creator-layout:"_s;

// A payload that is not an object, or whose title is not a string, gets the fixed text.
QString fallbackTitle(const SyncChange &change)
{
    const Json &title = change.payload.is_object() ? jsonEntry(change.payload, "title") : Json();
    return title.is_string() ? jsonQString(title) : u"Kaynağı bulunamayan belge"_s;
}

} // namespace

std::unique_ptr<DocumentRecoverySyncTransaction> SqliteDocumentRecoveryStore::bindSyncTransaction(SqlConnection &transaction)
{
    return std::make_unique<DocumentRecoverySyncTransaction>(*this, transaction);
}

SqliteCreatorSyncRecovery::SqliteCreatorSyncRecovery(AppDatabase &database, SqlConnection &transaction, Clock clock)
    : _transaction(transaction), _store(database, std::move(clock)), _capture(_store.bindSyncTransaction(transaction))
{
}

std::unique_ptr<SqliteCreatorSyncRecovery> SqliteCreatorSyncRecovery::begin(AppDatabase &database,
                                                                           SqlConnection &transaction, Clock clock)
{
    return std::unique_ptr<SqliteCreatorSyncRecovery>(
        new SqliteCreatorSyncRecovery(database, transaction, std::move(clock)));
}

QStringList SqliteCreatorSyncRecovery::_owners(const SyncChange &change) const
{
    QStringList owners;
    const auto add = [&](const QString &owner) {
        // A task whose stored idea and payload idea are the same yields that owner once, so its
        // document is captured once.
        if (!owners.contains(owner))
            owners.append(owner);
    };
    if (change.entityType == u"creator_content_ideas"_s) {
        add(change.syncId);
    } else if (change.entityType == u"creator_idea_tasks"_s) {
        // Called from `before`, this still finds the task's old idea; after the change is applied
        // the row may name another idea or be gone.
        for (const SqlRow &row : _transaction.query(u"SELECT i.sync_id AS owner FROM creator_content_ideas AS i "
                                                    "JOIN creator_idea_tasks AS t ON t.idea_id = i.id "
                                                    "WHERE t.sync_id = ? ORDER BY i.id"_s,
                                                    {change.syncId}))
            if (row.value(u"owner"_s).isText())
                add(row.value(u"owner"_s).toText());
        // A task moving between ideas touches both, a new task its idea.
        const Json &idea = change.payload.is_object() ? jsonEntry(change.payload, "idea_sync_id") : Json();
        if (idea.is_string())
            add(jsonQString(idea));
    } else if (change.entityType == u"creator_workspace_documents"_s && change.syncId.startsWith(kLayoutPrefix)) {
        // "creator-layout:abc" gives the owner "abc"; a workspace document with another kind of
        // key has no owner here.
        add(change.syncId.mid(kLayoutPrefix.size()));
    }
    return owners;
}

void SqliteCreatorSyncRecovery::before(const SyncChange &change)
{
    const Json &deleted = change.payload.is_object() ? jsonEntry(change.payload, "is_deleted") : Json();
    // An idea can be archived by an ordinary update whose is_deleted is true, so that counts as a
    // deletion too. Only a JSON boolean qualifies: an update carrying the number 1 is captured as
    // a conflict.
    const bool archives = change.entityType == u"creator_content_ideas"_s && deleted.is_boolean() && deleted.get<bool>();
    const DocumentRevisionReason reason =
        change.isDelete() || archives ? DocumentRevisionReason::beforeDelete : DocumentRevisionReason::conflict;
    for (const QString &owner : _owners(change))
        _capture->captureBefore(owner, reason);
}

void SqliteCreatorSyncRecovery::retainUnapplied(const SyncChange &change)
{
    const QStringList owners = _owners(change);
    if (owners.isEmpty())
        return;
    // Collects the queued local edits of the same entity, oldest first by outbox id, so the record
    // shows them in the order they were queued.
    Json intents = Json::array();
    for (const SqlRow &row : _transaction.query(u"SELECT operation, changed_at, payload_json FROM sync_outbox "
                                                "WHERE entity_type = ? AND entity_key = ? ORDER BY id ASC"_s,
                                                {change.entityType, change.entityKey})) {
        Json intent = Json::object();
        for (const QString &column : {u"operation"_s, u"changed_at"_s, u"payload_json"_s}) {
            const SqlValue &value = row.value(column);
            // Null stays null and an integer stays a number; whatever remains is read as text.
            intent[jsonString(column)] = value.isNull() ? Json() : value.isInteger() ? Json(value.toInteger())
                                                                                       : jsonStringValue(value.toText());
        }
        intents.push_back(std::move(intent));
    }
    const QString intentsJson = writeJson(intents);
    const QString remoteJson = writeJson(change.toJson());
    for (const QString &owner : owners)
        _capture->recordUnapplied(fallbackTitle(change), intentsJson, remoteJson, owner);
}

void SqliteCreatorSyncRecovery::finish()
{
    _capture->finish();
}

} // namespace orvel
