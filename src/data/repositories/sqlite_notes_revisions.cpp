/*
 * Lists, reads and restores the stored revisions of a note. Every path to a revision's content
 * goes through _readRevision, which checks the snapshot and hashes its stored text. A restore
 * reads the revision again within its own write and goes on only if that hash equals the
 * preview's, then hands title and content to _mutate as an ordinary change.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/database/schema/document_snapshot_blobs.h"
#include "core/database/schema/note_revision_blob_schema.h"
#include "core/errors/errors.h"
#include "domain/document/document_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

FormatError invalidNoteRevisionSnapshot()
{
    return FormatError(u"Not sürümü geçersiz veya desteklenmiyor."_s);
}

} // namespace

// Newest revision first, with no extra row and no cursor in the result: a caller continues from
// the revision number and id of the last item.
std::vector<NoteRevisionSummary> SqliteNotesStore::listRevisions(const NotesStoreSession &binding,
                                                                 const QString &noteId,
                                                                 const std::optional<QString> &beforeId,
                                                                 std::optional<qint64> beforeRevision, qint64 limit)
{
    return _read(binding, [&](SqlConnection &db) {
        _requireLimit(limit);
        // An id alone cannot place the cursor, since the order starts with the revision number.
        if (beforeId && !beforeRevision)
            throw ArgumentError(u"A revision cursor ID requires its revision."_s);
        QString condition = u"document_id = ?"_s;
        std::vector<SqlValue> arguments{noteId};
        // With both parts the page goes on inside the same revision number; with the number alone
        // it skips that revision altogether. After revision 7 and id "m", a row (7, "k") still
        // comes, whereas a cursor of just 7 starts at 6.
        if (beforeRevision && beforeId) {
            condition += u" AND (source_revision < ? OR (source_revision = ? AND id < ?))"_s;
            arguments.insert(arguments.end(), {*beforeRevision, *beforeRevision, *beforeId});
        } else if (beforeRevision) {
            condition += u" AND source_revision < ?"_s;
            arguments.push_back(*beforeRevision);
        }
        arguments.push_back(limit);
        std::vector<NoteRevisionSummary> revisions;
        for (const SqlRow &row : db.query(u"SELECT id, document_id, source_revision, reason, created_at "
                                          "FROM local_note_revisions WHERE "_s
                                              + condition + u" ORDER BY source_revision DESC, id DESC LIMIT ?"_s,
                                          arguments))
            revisions.push_back(NoteRevisionSummary::fromDatabaseMap(row));
        return revisions;
    });
}

NoteRevisionPreview SqliteNotesStore::readRevision(const NotesStoreSession &binding, const QString &noteId,
                                                   const QString &revisionId)
{
    return _read(binding, [&](SqlConnection &db) { return _readRevision(db, noteId, revisionId); });
}

// The preview must belong to the note being restored. It only names the revision and supplies the
// expected hash; the title and content that are written come from the fresh read.
NoteDocument SqliteNotesStore::restoreRevision(const NotesStoreSession &binding, const NoteSummary &summary,
                                               const NoteRevisionPreview &preview)
{
    return _write(binding, [&](SqlConnection &db) {
        if (preview.documentId != summary.id())
            _stale();
        // A revision that went, or whose stored snapshot changed, is not restored from an old preview.
        const NoteRevisionPreview current = _readRevision(db, summary.id(), preview.revisionId);
        if (current.snapshotHash != preview.snapshotHash)
            _stale();
        return _mutate(db, summary,
                       {.title = current.title,
                        .content = current.content,
                        .reason = NoteRevisionReason::beforeHistoryRestore});
    });
}

// Throws StateError when the revision is not found and one FormatError for any snapshot that
// cannot be used. The id inside the snapshot must equal noteId, so a snapshot stored under the
// wrong note is refused. The title passes through _name and may therefore come out trimmed.
NoteRevisionPreview SqliteNotesStore::_readRevision(SqlConnection &transaction, const QString &noteId,
                                                    const QString &revisionId)
{
    const std::vector<SqlRow> rows = readExpandedNoteRevision(transaction, noteId, revisionId);
    if (rows.size() != 1)
        throw StateError(u"Not sürümü bulunamadı."_s);
    // The hash is taken over this text as stored and not over the parsed JSON, so a snapshot
    // rewritten with other spacing or key order also counts as changed.
    const QString snapshotText = rows.front().text(u"snapshot_json"_s);
    try {
        const Json snapshot = parseJson(snapshotText);
        if (!jsonHasExactKeys(snapshot, {"version", "id", "title", "folder_id", "trashed_at", "content"})
            || jsonInteger(snapshot["version"]) != 1 || snapshot["id"] != Json(jsonString(noteId))
            || !snapshot["title"].is_string() || !(snapshot["folder_id"].is_null() || snapshot["folder_id"].is_string())
            || !(snapshot["trashed_at"].is_null() || snapshot["trashed_at"].is_string()))
            throw invalidNoteRevisionSnapshot();
        // The folder and trash time are checked but not used: a restore takes title and content.
        return {.revisionId = revisionId,
                .documentId = noteId,
                .title = _name(jsonQString(snapshot["title"])),
                .content = TextDocumentContent::fromJson(snapshot["content"]),
                .snapshotHash = documentSnapshotHash(snapshotText)};
    } catch (const FormatError &) {
        // Format errors from the parser, the title check and the content decoder all end up as the
        // same message. Errors of other types pass through.
        throw invalidNoteRevisionSnapshot();
    }
}

} // namespace orvel
