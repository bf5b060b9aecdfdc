/*
 * Carries notes and folders between their rows and the sync wire form, and decides whether an
 * incoming state is already there, replaces the stored one or is refused. An incoming state passes
 * the identity checks first, then a comparison of canonical JSON texts, and reaches the tables
 * after both. Stored rows are turned into wire objects for that comparison, so both sides have
 * gone through the same parser. The store's private helpers do the folder checks, block writes and
 * snapshot building, which keeps remote writes under the rules of local ones.
 */
#include "data/repositories/sqlite_notes_sync.h"

#include "core/database/schema/document_snapshot_blobs.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/uuid.h"
#include "data/repositories/sqlite_notes_store.h"
#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Raised when a row and a wire state that share an id turn out to be different records: the row's
// sync id is not its id, or the creation times differ.
StateError invalidIdentity()
{
    return StateError(u"Not Sync kimliği eşleşmiyor."_s);
}

// Hands the column's text on as stored and leaves its checking to the wire parser; NULL becomes
// JSON null, as for a folder that is not in the trash.
Json storedTime(const SqlRow &row, const QString &column)
{
    const SqlValue &value = row.value(column);
    return value.isNull() ? Json(nullptr) : Json(jsonString(value.toText(column)));
}

// One canonical text per state: equal texts, equal states.
QString canonicalText(const Json &wire)
{
    return writeJson(wire);
}

} // namespace

NoteDocumentWire SqliteNotesSyncAdapter::documentWire(const NoteDocument &document)
{
    const NoteSummary &summary = document.summary;
    // Uses the text form that applyDocument writes to the time columns.
    const auto time = [](const Instant &instant) { return jsonString(noteStoredTime(instant)); };
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(summary.id());
    map["title"] = jsonString(summary.title());
    // A note in the root gets an explicit null here, so the key is present in both cases.
    map["folder_sync_id"] = summary.folderId() ? Json(jsonString(*summary.folderId())) : Json(nullptr);
    map["created_at"] = time(summary.createdAt());
    map["updated_at"] = time(summary.updatedAt());
    map["trashed_at"] = summary.trashedAt() ? Json(time(*summary.trashedAt())) : Json(nullptr);
    map["content"] = document.content.toJson();
    return NoteDocumentWire::fromJson(map);
}

// Inserts or updates one folder. The refusals all come before the write, and the caller's
// transaction covers the reads and the write together.
void SqliteNotesSyncAdapter::applyFolder(SqlConnection &transaction, const NoteFolderWire &wire)
{
    const QString &id = wire.syncId();
    // The folder's own id goes along as the one being moved, because the incoming parent may
    // differ from the stored one.
    SqliteNotesStore::_validateParent(transaction, wire.parentSyncId(), id);
    const std::vector<SqlRow> stored = transaction.query(u"SELECT * FROM note_folders WHERE id = ?"_s, {id});
    if (!stored.empty() && stored.front().value(u"sync_id"_s) != SqlValue(id))
        throw invalidIdentity();
    // Neither query looks at trashed_at, so a subfolder or note that is itself in the trash still
    // counts as content. Changes that move the contents out have to be applied before the folder's
    // own trashing.
    if (wire.trashedAt()
        && (!transaction.query(u"SELECT 1 FROM note_folders WHERE parent_id = ? LIMIT 1"_s, {id}).empty()
            || !transaction.query(u"SELECT 1 FROM note_documents WHERE folder_id = ? LIMIT 1"_s, {id}).empty()))
        throw StateError(u"Dolu not klasörü eşitlemeyle gizlenemez."_s);
    if (!stored.empty()) {
        const NoteFolderWire current = readFolder(transaction, id);
        // Compares moments, not texts, so the same instant written in another way still matches.
        if (!current.createdAt().isAtSameMomentAs(wire.createdAt()))
            throw invalidIdentity();
        // Returning here also leaves the revision number alone, so a repeated delivery does not
        // make the folder look changed.
        if (canonicalText(current.toJson()) == canonicalText(wire.toJson()))
            return;
    }
    // One list serves both statements, so its order must fit both. The id stands last: it is the
    // WHERE argument of the UPDATE, and the INSERT binds it as ?7 for id and sync_id alike. The
    // revision is a local counter: 1 for a new folder, otherwise the stored number plus one, so 4
    // becomes 5.
    const std::vector<SqlValue> values{
        wire.name(),
        wire.parentSyncId(),
        noteStoredTime(wire.createdAt()),
        noteStoredTime(wire.updatedAt()),
        wire.trashedAt() ? SqlValue(noteStoredTime(*wire.trashedAt())) : SqlValue(),
        stored.empty() ? qint64(1) : stored.front().integer(u"revision"_s) + 1,
        id,
    };
    if (stored.empty())
        transaction.execute(u"INSERT INTO note_folders (name, parent_id, created_at, updated_at, trashed_at, revision, "
                            "id, sync_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?7)"_s,
                            values);
    else
        transaction.execute(u"UPDATE note_folders SET name = ?, parent_id = ?, created_at = ?, updated_at = ?, "
                            "trashed_at = ?, revision = ? WHERE id = ?"_s,
                            values);
}

// Builds the wire form from the row and parses it like an incoming payload. A row whose sync id is
// NULL or differs from its id is refused, since the wire form carries one identity for both.
NoteFolderWire SqliteNotesSyncAdapter::readFolder(SqlConnection &transaction, const QString &folderId)
{
    const SqlRow row = SqliteNotesStore::_folder(transaction, folderId);
    if (row.value(u"sync_id"_s) != row.value(u"id"_s))
        throw invalidIdentity();
    Json map = Json::object();
    map["payload_version"] = 1;
    map["sync_id"] = jsonString(row.text(u"id"_s));
    map["name"] = jsonString(row.text(u"name"_s));
    map["parent_sync_id"] = row.value(u"parent_id"_s).isNull() ? Json(nullptr) : Json(jsonString(row.text(u"parent_id"_s)));
    map["created_at"] = storedTime(row, u"created_at"_s);
    map["updated_at"] = storedTime(row, u"updated_at"_s);
    map["trashed_at"] = storedTime(row, u"trashed_at"_s);
    return NoteFolderWire::fromJson(map);
}

// Inserts or replaces one note. For an existing note the order matters: identity check,
// comparison, revision of the old state, then the row and its blocks.
void SqliteNotesSyncAdapter::applyDocument(SqlConnection &transaction, const NoteDocumentWire &wire)
{
    const QString &id = wire.syncId();
    SqliteNotesStore::_validateParent(transaction, wire.folderSyncId());
    // The sync id is queried separately because the opened document does not carry it; an empty
    // result also marks the note as new.
    const std::vector<SqlRow> rows = transaction.query(u"SELECT sync_id FROM note_documents WHERE id = ?"_s, {id});
    qint64 revision = 1;
    if (!rows.empty()) {
        const NoteDocument stored = SqliteNotesStore::_open(transaction, id);
        if (rows.front().value(u"sync_id"_s) != SqlValue(id)
            || !stored.summary.createdAt().isAtSameMomentAs(wire.createdAt()))
            throw invalidIdentity();
        const NoteDocumentWire local = documentWire(stored);
        if (canonicalText(local.toJson()) == canonicalText(wire.toJson()))
            return;
        // The old state is filed under the number it had, and the row moves on to the next: a note
        // at revision 7 leaves a revision with source 7 and becomes 8.
        _checkpoint(transaction, local, stored.summary.revision(), NoteRevisionReason::beforeSync);
        revision = stored.summary.revision() + 1;
    }
    // The folded title has to change together with the title, or a search would go on matching the
    // old one. The id is last for the UPDATE's WHERE and is bound as ?9 for both id columns of the
    // INSERT.
    const std::vector<SqlValue> values{
        wire.title(),
        foldTurkish(wire.title()),
        SqliteNotesStore::_columns(wire.content()),
        wire.folderSyncId(),
        noteStoredTime(wire.createdAt()),
        noteStoredTime(wire.updatedAt()),
        wire.trashedAt() ? SqlValue(noteStoredTime(*wire.trashedAt())) : SqlValue(),
        revision,
        id,
    };
    if (rows.empty())
        transaction.execute(u"INSERT INTO note_documents (title, title_search, columns_json, folder_id, created_at, "
                            "updated_at, trashed_at, revision, id, sync_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?9, ?9)"_s,
                            values);
    else
        transaction.execute(u"UPDATE note_documents SET title = ?, title_search = ?, columns_json = ?, folder_id = ?, "
                            "created_at = ?, updated_at = ?, trashed_at = ?, revision = ? WHERE id = ?"_s,
                            values);
    // The row holds just the column layout; the blocks are compared with the stored ones and
    // written here. No memo is passed, since that belongs to a store instance and this method is
    // static.
    SqliteNotesStore::_writeContent(transaction, id, wire.content(), SqliteNotesStore::_blockRows(transaction, id),
                                    nullptr);
}

// An unknown id returns quietly and leaves no revision, so a deletion that arrives twice has no
// further effect.
void SqliteNotesSyncAdapter::deleteDocument(SqlConnection &transaction, const QString &noteSyncId)
{
    if (transaction.query(u"SELECT 1 FROM note_documents WHERE id = ?"_s, {noteSyncId}).empty())
        return;
    const NoteDocument stored = SqliteNotesStore::_open(transaction, noteSyncId);
    _checkpoint(transaction, documentWire(stored), stored.summary.revision(), NoteRevisionReason::beforeSyncDelete);
    // Its links go with it by cascade; its drafts, revisions and content identities stay.
    transaction.execute(u"DELETE FROM note_blocks WHERE document_id = ?"_s, {noteSyncId});
    transaction.execute(u"DELETE FROM note_documents WHERE id = ?"_s, {noteSyncId});
}

// Touches no note row. The incoming state is filed under the local note's current revision number,
// or under 1 when there is no such note.
void SqliteNotesSyncAdapter::retainUnappliedDocument(SqlConnection &transaction, const NoteDocumentWire &wire)
{
    const std::vector<SqlRow> rows =
        transaction.query(u"SELECT revision FROM note_documents WHERE id = ?"_s, {wire.syncId()});
    _checkpoint(transaction, wire, rows.empty() ? 1 : rows.front().integer(u"revision"_s),
                NoteRevisionReason::syncIncomingNotApplied);
}

// Stores the state twice as blobs: as the store's own revision snapshot, and as the full wire
// text, which also holds the creation and update times. The revision row refers to both by hash,
// so the blobs are written first. Its time is the moment of keeping, not a time from the note.
void SqliteNotesSyncAdapter::_checkpoint(SqlConnection &transaction, const NoteDocumentWire &wire,
                                         qint64 sourceRevision, NoteRevisionReason reason)
{
    const QString wireText = canonicalText(wire.toJson());
    const QByteArray snapshot = SqliteNotesStore::_revisionSnapshotJson(
        wire.syncId(), wire.title(), wire.folderSyncId(), wire.trashedAt(), writeJsonUtf8(wire.content().toJson()));
    const QString snapshotHash = storeDocumentSnapshotBlob(transaction, snapshot);
    const QString wireHash = storeDocumentSnapshotBlob(transaction, wireText);
    transaction.execute(u"INSERT INTO local_note_revisions (id, document_id, source_revision, snapshot_hash, "
                        "wire_payload_hash, reason, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                        {newUuidV4(), wire.syncId(), sourceRevision, snapshotHash, wireHash, toCode(reason),
                         noteStoredTime(systemClock())});
}

} // namespace orvel
