/*
 * Reads and changes which ideas or devices a collaboration is linked to, using one code path for
 * both kinds. The kind picks a set of SQL texts, and the methods differ by nothing else. Callers
 * speak in sync ids; these are resolved to local row ids for the joins and inserts, while a link
 * row's own sync id is derived from the link table and both parents' sync ids.
 */
#include "data/repositories/sqlite_creator_collaboration_links_repository.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/creator_relation_identity.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The tables and columns of one kind of link; literals of this store.
struct LinkTables {
    QString linkTable;
    QString selection; // every listed target with its title, deleted and selected flags
    QString resolveTarget;
    QString insert;
};

// A soft-deleted idea is listed only while it is linked to this collaboration, so the existing
// link stays visible and can be removed. resolveTarget rejects such an idea, so it cannot be added
// anew. Devices are read without a deleted flag and report 0. The sets are function statics, so
// the returned reference stays valid between calls.
const LinkTables &linkTablesOf(CreatorCollaborationLinkKind kind)
{
    static const LinkTables ideas{
        u"creator_collaboration_ideas"_s,
        u"SELECT t.sync_id, t.title AS title, t.is_deleted AS deleted, l.collaboration_id IS NOT NULL AS selected "
        u"FROM creator_content_ideas t LEFT JOIN creator_collaboration_ideas l "
        u"ON l.idea_id = t.id AND l.collaboration_id = ? "
        u"WHERE t.sync_id IS NOT NULL AND (t.is_deleted = 0 OR l.collaboration_id IS NOT NULL) "
        u"ORDER BY t.title COLLATE NOCASE ASC, t.sync_id ASC"_s,
        u"SELECT id FROM creator_content_ideas WHERE sync_id = ? AND is_deleted = 0 LIMIT 1"_s,
        u"INSERT INTO creator_collaboration_ideas (collaboration_id, idea_id, sync_id) SELECT ?, ?, ? "
        u"WHERE NOT EXISTS (SELECT 1 FROM creator_collaboration_ideas WHERE collaboration_id = ? AND idea_id = ?)"_s,
    };
    static const LinkTables devices{
        u"creator_collaboration_devices"_s,
        u"SELECT t.sync_id, t.name AS title, 0 AS deleted, l.collaboration_id IS NOT NULL AS selected "
        u"FROM creator_devices t LEFT JOIN creator_collaboration_devices l "
        u"ON l.device_id = t.id AND l.collaboration_id = ? "
        u"WHERE t.sync_id IS NOT NULL ORDER BY t.name COLLATE NOCASE ASC, t.sync_id ASC"_s,
        u"SELECT id FROM creator_devices WHERE sync_id = ? LIMIT 1"_s,
        u"INSERT INTO creator_collaboration_devices (collaboration_id, device_id, sync_id) SELECT ?, ?, ? "
        u"WHERE NOT EXISTS (SELECT 1 FROM creator_collaboration_devices WHERE collaboration_id = ? AND device_id = ?)"_s,
    };
    return kind == CreatorCollaborationLinkKind::idea ? ideas : devices;
}

// Padding is rejected rather than trimmed, because the same text is later used to derive the
// link's sync id. An id with a trailing space throws instead of quietly naming another link.
void requireSyncId(const QString &syncId)
{
    if (syncId.isEmpty() || trimUnicode(syncId) != syncId)
        throw ArgumentError(u"Kayıt kimliği geçersiz."_s);
}

// The row id of the parent a link names; the SQL is one of this store's literals.
qint64 requireParent(SqlConnection &executor, const QString &sql, const QString &syncId)
{
    requireSyncId(syncId);
    const auto rows = executor.query(sql, {syncId});
    if (rows.empty())
        throw StateError(u"Bağlanacak kayıt bulunamadı veya silinmiş."_s);
    return rows.front().integer(u"id"_s);
}

const QString kCollaborationById = u"SELECT id FROM creator_collaborations WHERE sync_id = ? LIMIT 1"_s;

} // namespace

CreatorCollaborationLinkSelection SqliteCreatorCollaborationLinksRepository::loadSelection(
    const std::optional<QString> &collaborationSyncId, CreatorCollaborationLinkKind kind)
{
    return _database.read([&](SqlConnection &db) {
        // A collaboration that is not saved yet has no id, so NULL is bound. In SQL a comparison
        // with NULL is never true, so the join matches nothing: every live target is listed and
        // none is selected.
        const SqlValue collaborationId =
            collaborationSyncId ? SqlValue(requireParent(db, kCollaborationById, *collaborationSyncId)) : SqlValue();
        CreatorCollaborationLinkSelection selection;
        for (const SqlRow &row : db.query(linkTablesOf(kind).selection, {collaborationId})) {
            const QString syncId = row.text(u"sync_id"_s);
            selection.options.append({.syncId = syncId,
                                      .title = row.text(u"title"_s),
                                      .isDeleted = row.integer(u"deleted"_s) == 1});
            if (row.integer(u"selected"_s) == 1)
                selection.selectedSyncIds.append(syncId);
        }
        return selection;
    });
}

void SqliteCreatorCollaborationLinksRepository::applyChangesInTransaction(SqlConnection &transaction,
                                                                          const QStringList &addedSyncIds,
                                                                          const QString &collaborationSyncId,
                                                                          CreatorCollaborationLinkKind kind,
                                                                          const QStringList &removedSyncIds)
{
    // An id on both sides has no clear outcome, since removals run before additions, so it is
    // refused before anything is read or written.
    if (creatorLinkIdsOverlap(addedSyncIds, removedSyncIds))
        throw ArgumentError(u"Aynı bağlantı hem eklenip hem kaldırılamaz."_s);
    if (addedSyncIds.isEmpty() && removedSyncIds.isEmpty())
        return;
    const LinkTables &tables = linkTablesOf(kind);
    const qint64 collaborationId = requireParent(transaction, kCollaborationById, collaborationSyncId);
    // Runs parallel to addedSyncIds: addedIds[i] is the row id of addedSyncIds[i], and the insert
    // loop below relies on that.
    std::vector<qint64> addedIds;
    for (const QString &syncId : addedSyncIds)
        addedIds.push_back(requireParent(transaction, tables.resolveTarget, syncId));
    // Removed targets are not resolved, only their link id is computed. A link can therefore be
    // removed even when its idea is soft-deleted, which resolveTarget would refuse.
    for (const QString &syncId : removedSyncIds)
        transaction.execute(u"DELETE FROM "_s + tables.linkTable + u" WHERE collaboration_id = ? AND sync_id = ?"_s,
                            {collaborationId,
                             canonicalCreatorRelationSyncId(tables.linkTable, collaborationSyncId, syncId)});
    for (qsizetype i = 0; i < addedSyncIds.size(); ++i) {
        const QString linkSyncId = canonicalCreatorRelationSyncId(tables.linkTable, collaborationSyncId, addedSyncIds[i]);
        // Five values for five placeholders: the first three fill the new row, and the last two
        // repeat the pair for the NOT EXISTS test that skips a stored link.
        transaction.execute(tables.insert,
                            {collaborationId, addedIds[std::size_t(i)], linkSyncId, collaborationId,
                             addedIds[std::size_t(i)]});
    }
}

} // namespace orvel
