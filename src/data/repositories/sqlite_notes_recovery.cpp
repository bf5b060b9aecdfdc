/*
 * Finds note content that can still be recovered and turns a stored revision into a new note. The
 * two lists gather their conditions and bound values first and then page backwards from a time and
 * an id. Copying reads the revision again inside the write and compares hashes, so what gets
 * copied is what the preview showed.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/database/schema/document_snapshot_blobs.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Lists revisions whose note row is gone. Revisions of a trashed note are left out, because its
// row still exists.
std::vector<NoteRevisionSummary> SqliteNotesStore::listOrphanRevisions(const NotesStoreSession &binding,
                                                                       const std::optional<Instant> &beforeCreatedAt,
                                                                       const std::optional<QString> &beforeId,
                                                                       qint64 limit)
{
    return _read(binding, [&](SqlConnection &db) {
        // The base query has no placeholder, so the list starts empty; _recoveryPageQuery receives
        // it with the cursor and limit, before the query runs.
        std::vector<SqlValue> arguments;
        const QString sql = _recoveryPageQuery(
            u"SELECT r.id, r.document_id, r.source_revision, r.reason, r.created_at FROM local_note_revisions r "
            "WHERE NOT EXISTS (SELECT 1 FROM note_documents d WHERE d.id = r.document_id)"_s,
            u"r.created_at"_s, u"r.id"_s, limit, beforeId, beforeCreatedAt, arguments);
        std::vector<NoteRevisionSummary> revisions;
        for (const SqlRow &row : db.query(sql, arguments))
            revisions.push_back(NoteRevisionSummary::fromDatabaseMap(row));
        return revisions;
    });
}

std::vector<NoteDraftSummary> SqliteNotesStore::listRecoverableDrafts(const NotesStoreSession &binding,
                                                                      const std::optional<QString> &beforeId,
                                                                      const std::optional<Instant> &beforeUpdatedAt,
                                                                      qint64 limit)
{
    return _read(binding, [&](SqlConnection &db) {
        std::vector<SqlValue> arguments;
        // The account condition comes first, and the list that went through it is then handed on
        // to _draftPage.
        const QString account = _draftAccountCondition(binding, arguments);
        return _draftPage(db, account, std::move(arguments), limit, beforeId, beforeUpdatedAt);
    });
}

// Takes no note summary and checks only the revision itself. The title comes from the caller and
// not from the snapshot.
NoteDocument SqliteNotesStore::copyRevision(const NotesStoreSession &binding, const NoteRevisionPreview &preview,
                                            const QString &title)
{
    return _write(binding, [&](SqlConnection &db) {
        const NoteRevisionPreview current = _readRevision(db, preview.documentId, preview.revisionId);
        if (current.snapshotHash != preview.snapshotHash)
            _stale();
        // The copied content gets new identities, each checked by _newId, so it shares none with
        // the note it came from.
        return _createDocument(db, current.content.withFreshIdentities([this] { return _newId(); }), std::nullopt,
                               title);
    });
}

} // namespace orvel
