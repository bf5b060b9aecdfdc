/*
 * Creates, changes and lists folders, and creates, copies, trashes and renames notes. The work of
 * each public method runs in a lambda given to _write or _read, so its checks and its statements
 * use the same connection. New notes, copied or not, end in _createDocument, while changes to a
 * note go through _mutate, which compares the revision, keeps a snapshot of the old state and
 * raises the revision. Folders have their own revision check in updateFolder and keep no snapshot.
 * A caller has to pass the state it last received, since an older revision is refused.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {

// The new id serves as sync_id too, and the folder starts at revision 1, the value updateFolder
// expects back for the first change.
NoteFolder SqliteNotesStore::createFolder(const NotesStoreSession &binding, const QString &name,
                                          const std::optional<QString> &parentId)
{
    return _write(binding, [&](SqlConnection &db) {
        const QString trimmed = _name(name);
        _validateParent(db, parentId);
        const QString id = _newId();
        const QString now = noteStoredTime(_now());
        db.execute(u"INSERT INTO note_folders (id, sync_id, name, parent_id, revision, created_at, updated_at, "
                   "trashed_at) VALUES (?, ?, ?, ?, 1, ?, ?, NULL)"_s,
                   {id, id, trimmed, parentId, now, now});
        return NoteFolder{.id = id, .name = trimmed, .parentId = parentId, .revision = 1};
    });
}

// Name and parent are written on every call, so a caller that only trashes or restores must pass
// the present ones: an empty parentId moves the folder to the top level. The returned folder
// carries the raised revision that the next call needs.
NoteFolder SqliteNotesStore::updateFolder(const NotesStoreSession &binding, const NoteFolder &folder,
                                          const QString &name, const std::optional<QString> &parentId,
                                          std::optional<bool> trashed)
{
    return _write(binding, [&](SqlConnection &db) {
        const SqlRow stored = _folder(db, folder.id);
        if (stored.integer(u"revision"_s) != folder.revision)
            _stale();
        const QString trimmed = _name(name);
        _validateParent(db, parentId, folder.id);
        if (trashed == true) {
            // Neither query looks at trashed_at, so a note or folder that is itself in the trash
            // still counts and keeps its parent from being trashed.
            const bool holdsFolders =
                !db.query(u"SELECT 1 FROM note_folders WHERE parent_id = ? LIMIT 1"_s, {folder.id}).empty();
            const bool holdsNotes =
                !db.query(u"SELECT 1 FROM note_documents WHERE folder_id = ? LIMIT 1"_s, {folder.id}).empty();
            if (holdsFolders || holdsNotes)
                throw StateError(u"Klasör boş değil. Önce içindeki not ve klasörleri taşıyın."_s);
        }
        const QString now = noteStoredTime(_now(noteStoredInstant(stored, u"updated_at"_s)));
        // Without a trash state to set, a rename or move keeps the folder where it is,
        // in the trash or out of it; trashing again keeps the first trash time.
        SqlValue trashedAt = stored.value(u"trashed_at"_s);
        if (trashed == false)
            trashedAt = SqlValue();
        else if (trashed == true && trashedAt.isNull())
            trashedAt = now;
        // The revision was compared above on this same connection, so the id alone picks the row.
        // A folder passed in at revision 4 is stored and returned at 5.
        db.execute(u"UPDATE note_folders SET name = ?, parent_id = ?, revision = ?, updated_at = ?, trashed_at = ? "
                   "WHERE id = ?"_s,
                   {trimmed, parentId, folder.revision + 1, now, trashedAt, folder.id});
        return NoteFolder{.id = folder.id, .name = trimmed, .parentId = parentId, .revision = folder.revision + 1};
    });
}

std::vector<NoteFolder> SqliteNotesStore::listFolders(const NotesStoreSession &binding,
                                                      const std::optional<QString> &parentId, bool trashed)
{
    // With trashed set, parentId is ignored. The top level needs its own query because "parent_id
    // = NULL" matches no row in SQL. The id settles the order of folders with equal names.
    return _read(binding, [&](SqlConnection &db) {
        // The trash is one list: a trashed folder is there wherever it lies.
        const std::vector<SqlRow> rows =
            trashed    ? db.query(u"SELECT * FROM note_folders WHERE trashed_at IS NOT NULL "
                                  "ORDER BY name COLLATE NOCASE, id"_s)
            : parentId ? db.query(u"SELECT * FROM note_folders WHERE parent_id = ? AND trashed_at IS NULL "
                                  "ORDER BY name COLLATE NOCASE, id"_s,
                                  {*parentId})
                       : db.query(u"SELECT * FROM note_folders WHERE parent_id IS NULL AND trashed_at IS NULL "
                                  "ORDER BY name COLLATE NOCASE, id"_s);
        std::vector<NoteFolder> folders;
        folders.reserve(rows.size());
        for (const SqlRow &row : rows)
            folders.push_back(NoteFolder::fromDatabaseMap(row));
        return folders;
    });
}

NoteDocument SqliteNotesStore::createDocument(const NotesStoreSession &binding, const TextDocumentContent &content,
                                              const std::optional<QString> &folderId, const QString &title)
{
    return _write(binding, [&](SqlConnection &db) { return _createDocument(db, content, folderId, title); });
}

// Copies the stored content, not anything the caller holds, once the revision matches. Columns,
// blocks and tables need fresh ids because an id stays registered to its first note, and
// _writeContent fails on one that belongs to another.
NoteDocument SqliteNotesStore::duplicate(const NotesStoreSession &binding, const NoteSummary &summary,
                                         const std::optional<QString> &folderId, const QString &title)
{
    return _write(binding, [&](SqlConnection &db) {
        const NoteDocument source = _open(db, summary.id());
        _expectRevision(source.summary, summary);
        const TextDocumentContent copy = source.content.withFreshIdentities([this] { return _newId(); });
        return _createDocument(db, copy, folderId, title);
    });
}

// _mutate lets a trashed note change only through a restore, so trashing it twice is a StateError.
// Restoring a note that is not in the trash goes through and still raises its revision.
NoteDocument SqliteNotesStore::setTrashed(const NotesStoreSession &binding, const NoteSummary &summary, bool trashed)
{
    return _write(binding, [&](SqlConnection &db) { return _mutate(db, summary, {.trashed = trashed}); });
}

// changeLocation tells _mutate to take folderId as it is, so an empty one means the top level;
// without the flag the note would stay in its folder.
NoteDocument SqliteNotesStore::updateMetadata(const NotesStoreSession &binding, const NoteSummary &summary,
                                              const std::optional<QString> &folderId, const QString &title)
{
    return _write(binding, [&](SqlConnection &db) {
        return _mutate(db, summary, {.title = _name(title), .folderId = folderId, .changeLocation = true});
    });
}

NoteDocument SqliteNotesStore::_createDocument(SqlConnection &transaction, const TextDocumentContent &content,
                                               const std::optional<QString> &folderId, const QString &title)
{
    const QString trimmed = _name(title);
    _validateParent(transaction, folderId);
    const Instant now = _now();
    const QString id = _newId();
    NoteDocument document{NoteSummary({.id = id,
                                       .title = trimmed,
                                       .folderId = folderId,
                                       .revision = 1,
                                       .createdAt = now,
                                       .updatedAt = now}),
                          content};
    // The wire is built only for its checks and then dropped. It comes before the insert, so
    // content that fails them is refused before any row is written.
    SqliteNotesSyncAdapter::documentWire(document);
    const QString stored = noteStoredTime(now);
    transaction.execute(u"INSERT INTO note_documents (id, sync_id, title, title_search, folder_id, revision, "
                        "columns_json, created_at, updated_at, trashed_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, NULL)"_s,
                        {id, id, trimmed, foldTurkish(trimmed), folderId, _columns(content), stored, stored});
    // With no stored blocks to compare, each block becomes an insert. The memo keeps the block
    // texts, so the next save need not work out those of unchanged blocks.
    _writeContent(transaction, id, content, {}, &_blockTexts);
    return document;
}

} // namespace orvel
