/*
 * Loads, saves and deletes collaborations together with the ordered list of statuses they can
 * carry. A save runs in one transaction through the collaboration row, then its custom field
 * values, then its links, because the later steps need the stored row's id and sync id. Edits are
 * optimistic: the caller passes the version it started from, and the save is refused if the stored
 * one has since changed. Collaborations point to a status by its sync id, so deleting a status
 * clears those references first.
 */
#include "data/repositories/sqlite_creator_collaboration_repository.h"

#include "core/database/handle/app_database.h"
#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/sql_row_update.h"
#include "data/repositories/sqlite_creator_collaboration_links_repository.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Title, status and details: what the editor shows and another device may have changed.
bool sameEditable(const CreatorCollaboration &a, const CreatorCollaboration &b)
{
    return a.title() == b.title() && a.statusSyncId() == b.statusSyncId() && a.details() == b.details();
}

// No status is valid and passes. A given one must still exist, since it may have been deleted
// while the draft was open.
void requireStatus(SqlConnection &transaction, const std::optional<QString> &statusSyncId)
{
    if (statusSyncId
        && transaction.query(u"SELECT 1 FROM creator_collaboration_statuses WHERE sync_id = ? LIMIT 1"_s, {*statusSyncId})
               .empty())
        throw StateError(u"Seçilen iş birliği durumu bulunamadı."_s);
}

std::optional<CreatorCollaboration> collaborationById(SqlConnection &executor, qint64 id)
{
    const auto rows = executor.query(u"SELECT * FROM creator_collaborations WHERE id = ? LIMIT 1"_s, {id});
    if (rows.empty())
        return std::nullopt;
    return CreatorCollaboration::fromDatabaseMap(rows.front());
}

} // namespace

CreatorCollaborationWorkspace SqliteCreatorCollaborationRepository::loadWorkspace()
{
    return _database.read([](SqlConnection &db) {
        CreatorCollaborationWorkspace workspace;
        for (const SqlRow &row : db.query(u"SELECT * FROM creator_collaboration_statuses "
                                          u"ORDER BY sort_order ASC, name COLLATE NOCASE ASC, id ASC"_s))
            workspace.statuses.append(CreatorCollaborationStatus::fromDatabaseMap(row));
        for (const SqlRow &row :
             db.query(u"SELECT * FROM creator_collaborations ORDER BY updated_at DESC, id DESC"_s))
            workspace.collaborations.append(CreatorCollaboration::fromDatabaseMap(row));
        return workspace;
    });
}

// Checks the draft before taking exclusive access, then writes row, custom fields and links as one
// unit. An exception in any step leaves the scope before commit() is reached, so a conflict in one
// link or field also stops the row change. The title is stored trimmed, and its limit of 500
// counts QString's UTF-16 units after trimming.
CreatorCollaboration SqliteCreatorCollaborationRepository::saveDraft(
    const CreatorCollaboration &collaboration, const std::optional<CreatorCustomFieldEdits> &customFields,
    const std::optional<CreatorCollaboration> &base, const QList<CreatorCollaborationLinkDelta> &linkChanges)
{
    collaboration.details().validate();
    const QString title = trimUnicode(collaboration.title());
    if (title.isEmpty() || title.size() > 500)
        throw ArgumentError(u"İş birliği başlığı 1–500 karakter olmalı."_s);
    const CreatorCollaboration record = collaboration.copyWith({.title = title});
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        CreatorCollaboration stored = _saveDraftInTransaction(db, record, base);
        // Without a base the record is new, and the custom field edits must then not name a record
        // id yet. This runs even if the row itself needed no write.
        SqliteCreatorCustomFieldStore::writeValuesInTransaction(db, customFields, CreatorCustomFieldScope::collaboration,
                                                                *stored.id(), !base, _clock);
        for (const CreatorCollaborationLinkDelta &delta : linkChanges) {
            // Link ids are derived from this sync id, so links cannot be written without it. A
            // save with no link changes does not need one.
            if (!stored.syncId() || stored.syncId()->isEmpty())
                throw StateError(u"İş birliği kayıt kimliği eksik."_s);
            SqliteCreatorCollaborationLinksRepository::applyChangesInTransaction(
                db, delta.addedSyncIds, *stored.syncId(), delta.kind, delta.removedSyncIds);
        }
        transaction.commit();
        return stored;
    });
}

// Creates the row when base is absent and otherwise updates it after comparing the stored version
// with base. Expects to run inside the caller's transaction, so that the comparison and the write
// see the same row.
CreatorCollaboration SqliteCreatorCollaborationRepository::_saveDraftInTransaction(
    SqlConnection &transaction, const CreatorCollaboration &record, const std::optional<CreatorCollaboration> &base) const
{
    if (!base) {
        // A draft that already carries an id came from a stored record; inserting it would create
        // a second copy or bring back a deleted one.
        if (record.id() || record.syncId())
            throw StateError(u"Kayıt kimliği olan taslak yeniden oluşturulamaz."_s);
        requireStatus(transaction, record.statusSyncId());
        const qint64 id = transaction.insert(u"creator_collaborations"_s, record.toDatabaseMap());
        // Read back instead of returning the draft, so the caller gets the row with its new id and
        // whatever else the database holds for it.
        return *collaborationById(transaction, id);
    }
    if (!base->id() || record.id() != base->id() || record.syncId() != base->syncId())
        throw StateError(u"İş birliği kayıt kimliği değişti."_s);
    const std::optional<CreatorCollaboration> current = collaborationById(transaction, *base->id());
    if (!current)
        throw StateError(u"Bu iş birliği silinmiş. Taslağınız bu sayfada korunuyor."_s);
    // Only title, status and details count as a conflict. A different updated_at alone does not
    // block the save, so a change that left these three untouched is no reason to refuse the
    // draft.
    if (current->syncId() != base->syncId() || current->createdAt() != base->createdAt() || !sameEditable(*current, *base))
        throw StateError(u"İş birliği başka bir yerde değişti. Taslağınız bu sayfada korunuyor."_s);
    requireStatus(transaction, record.statusSyncId());
    // Details are brought to canonical form before the comparison, so a difference that disappears
    // in that form does not count as an edit.
    const CreatorCollaboration canonical = record.copyWith({.details = record.details().canonical()});
    // Skipping the write keeps updated_at as it was, so an unchanged save does not move the record
    // to the top of the workspace list.
    if (sameEditable(*current, canonical))
        return *current;
    const Instant now = _now();
    // The creation time comes from the stored row, and the update time is never earlier than it:
    // created at 10:00 with the clock now at 09:50, the row gets 10:00.
    const CreatorCollaboration written = canonical.copyWith(
        {.createdAt = current->createdAt(), .updatedAt = now.isBefore(current->createdAt()) ? current->createdAt() : now});
    updateRow(transaction, u"creator_collaborations"_s, written.toDatabaseMap(), u"id = ?"_s, {*base->id()});
    return written;
}

void SqliteCreatorCollaborationRepository::deleteCollaboration(qint64 collaborationId)
{
    _database.exclusive([&](SqlConnection &db) {
        db.execute(u"DELETE FROM creator_collaborations WHERE id = ?"_s, {collaborationId});
    });
}

CreatorCollaborationStatus SqliteCreatorCollaborationRepository::createStatus(const CreatorCollaborationStatus &status)
{
    return _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        // New statuses go to the end: with orders 1, 2 and 3 the next is 4, and an empty table
        // gives 1. Reading the maximum and inserting share one transaction, so no other write
        // comes in between.
        const double next = db.query(u"SELECT COALESCE(MAX(sort_order), 0) + 1 AS next_order "
                                     u"FROM creator_collaboration_statuses"_s)
                                .front()
                                .real(u"next_order"_s);
        CreatorCollaborationStatusFields fields{.name = status.name(),
                                                .sortOrder = next,
                                                .createdAt = status.createdAt(),
                                                .updatedAt = status.updatedAt()};
        const qint64 id = db.insert(u"creator_collaboration_statuses"_s, CreatorCollaborationStatus(fields).toDatabaseMap());
        CreatorCollaborationStatus stored = CreatorCollaborationStatus::fromDatabaseMap(
            db.query(u"SELECT * FROM creator_collaboration_statuses WHERE id = ? LIMIT 1"_s, {id}).front());
        transaction.commit();
        return stored;
    });
}

void SqliteCreatorCollaborationRepository::updateStatus(const CreatorCollaborationStatus &status)
{
    if (!status.id())
        throw ArgumentError(u"Kimlik bilgisi olmayan durum güncellenemez."_s);
    _database.exclusive([&](SqlConnection &db) {
        db.execute(u"UPDATE creator_collaboration_statuses SET name = ?, updated_at = ? WHERE id = ?"_s,
                   {status.name(), _now().toIsoString(), *status.id()});
        // SQLite counts matched rows even when the new values equal the old ones, so 0 means that
        // the id does not exist and not that the name was unchanged.
        if (db.changes() == 0)
            throw StateError(QString::number(*status.id()) + u" kimlikli durum bulunamadı."_s);
    });
}

// Takes the complete new order, not a partial move, and renumbers every status from 1. For ids 7,
// 3, 5 the orders become 1, 2 and 3.
void SqliteCreatorCollaborationRepository::reorderStatuses(const std::vector<qint64> &orderedIds)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        QSet<qint64> current;
        for (const SqlRow &row : db.query(u"SELECT id FROM creator_collaboration_statuses ORDER BY sort_order, id"_s))
            current.insert(row.integer(u"id"_s));
        const QSet<qint64> wanted(orderedIds.begin(), orderedIds.end());
        // Both tests are needed. With stored ids 1 and 2, the list 1, 1, 2 gives an equal set but
        // has three entries, while 1, 1 has the right length but lacks 2.
        if (orderedIds.size() != std::size_t(current.size()) || wanted != current)
            throw StateError(u"Durum sıralaması mevcut kayıtlarla eşleşmiyor."_s);
        const QString now = _now().toIsoString();
        for (std::size_t i = 0; i < orderedIds.size(); ++i)
            db.execute(u"UPDATE creator_collaboration_statuses SET sort_order = ?, updated_at = ? WHERE id = ?"_s,
                       {double(i + 1), now, orderedIds[i]});
        transaction.commit();
    });
}

void SqliteCreatorCollaborationRepository::deleteStatus(qint64 statusId)
{
    _database.exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db);
        const auto rows =
            db.query(u"SELECT sync_id FROM creator_collaboration_statuses WHERE id = ? LIMIT 1"_s, {statusId});
        // Deleting a status that is already gone is no error, unlike updating one; nothing has
        // been written at this point.
        if (rows.empty())
            return;
        const std::optional<QString> syncId = rows.front().optionalText(u"sync_id"_s);
        if (!syncId || isBlank(*syncId))
            throw StateError(QString::number(statusId) + u" kimlikli durumun canonical kimliği eksik."_s);
        // The references are cleared before the row goes, and in the same transaction, so no
        // collaboration is left naming a missing status. An open draft whose base had this status
        // will then be refused on save, because its status differs from the stored one.
        db.execute(u"UPDATE creator_collaborations SET status_sync_id = NULL, updated_at = ? WHERE status_sync_id = ?"_s,
                   {_now().toIsoString(), *syncId});
        db.execute(u"DELETE FROM creator_collaboration_statuses WHERE id = ?"_s, {statusId});
        transaction.commit();
    });
}

} // namespace orvel
