/*
 * Keeps unsaved note content as rows of local_note_drafts and brings it back. bindDraft gives a
 * draft its id, writeDraft stores the content under a rising sequence and returns a receipt, and
 * acknowledgeDraft closes the draft once the saved note matches that receipt. An open draft has
 * acknowledged_at NULL, and only open ones can be listed, read, restored or copied; a later
 * writeDraft opens a closed one again. Restoring goes through _mutate and copying through
 * _createDocument, so both follow the rules of ordinary note writes.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/errors/errors.h"
#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {

// Only reads: the draft's row appears with the first writeDraft. The note must be at the caller's
// revision and out of the trash.
NoteDraftSession SqliteNotesStore::bindDraft(const NotesStoreSession &binding, const NoteSummary &note)
{
    return _read(binding, [&](SqlConnection &db) {
        const NoteDocument stored = _open(db, note.id());
        _expectRevision(stored.summary, note);
        if (stored.summary.trashedAt())
            throw StateError(u"Önce notu çöp kutusundan geri getirin."_s);
        return NoteDraftSession(binding, _newId(), stored.summary.id(), _nextIdentity());
    });
}

// The sequence decides what happens to a stored draft. With 5 stored, 4 is stale, 5 is accepted
// only as an exact repeat, and 6 replaces the row.
NoteDraftReceipt SqliteNotesStore::writeDraft(const NoteDraftSession &draft, const NoteSummary &note,
                                              const TextDocumentContent &content, qint64 sequence)
{
    return _write(draft.session(), [&](SqlConnection &db) {
        if (sequence <= 0 || note.id() != draft.documentId())
            _stale();
        const QString contentJson = content.encode();
        const QString fingerprint = content.fingerprint();
        const std::vector<SqlRow> rows = db.query(u"SELECT * FROM local_note_drafts WHERE id = ?"_s, {draft.draftId()});
        std::optional<Instant> previous;
        if (!rows.empty()) {
            const SqlRow &row = rows.front();
            if (row.text(u"document_id"_s) != draft.documentId()
                || row.optionalText(u"account_id"_s) != draft.session().accountId
                || row.integer(u"sequence"_s) > sequence)
                _stale();
            if (row.integer(u"sequence"_s) == sequence) {
                if (row.text(u"content_json"_s) != contentJson || row.integer(u"base_revision"_s) != note.revision()
                    || row.text(u"title"_s) != note.title())
                    _stale();
                // A repeat returns before the update, so it leaves acknowledged_at alone and
                // cannot reopen a draft that was already closed.
                return NoteDraftReceipt{draft, sequence, fingerprint};
            }
            previous = noteStoredInstant(row, u"updated_at"_s);
        }
        // One list serves both statements, so its order must fit both. The draft id comes last
        // because it is the WHERE value of the update, and the insert names its columns in the
        // same order.
        const std::vector<SqlValue> values{draft.documentId(), draft.session().accountId, note.revision(), sequence,
                                           note.title(), contentJson, fingerprint, noteStoredTime(_now(previous)),
                                           draft.draftId()};
        if (rows.empty())
            db.execute(u"INSERT INTO local_note_drafts (document_id, account_id, base_revision, sequence, title, "
                       "content_json, fingerprint, updated_at, id, acknowledged_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)"_s,
                       values);
        else
            db.execute(u"UPDATE local_note_drafts SET document_id = ?, account_id = ?, base_revision = ?, "
                       "sequence = ?, title = ?, content_json = ?, fingerprint = ?, updated_at = ?, "
                       "acknowledged_at = NULL WHERE id = ?"_s,
                       values);
        return NoteDraftReceipt{draft, sequence, fingerprint};
    });
}

// A mismatch gives false, not an error, and leaves the draft open. True means that the note still
// stands at the saved revision, out of the trash, with the content of the receipt, and that the
// draft row was stamped.
bool SqliteNotesStore::acknowledgeDraft(const NoteDraftSession &draft, const NoteDraftReceipt &receipt,
                                        const NoteDocument &saved)
{
    return _write(draft.session(), [&](SqlConnection &db) {
        if (!receipt.draftSession.isSameSession(draft) || saved.summary.id() != draft.documentId())
            return false;
        const NoteDocument stored = _open(db, saved.summary.id());
        if (stored.summary.revision() != saved.summary.revision() || stored.summary.trashedAt())
            return false;
        if (stored.content.fingerprint() != receipt.fingerprint || saved.content.fingerprint() != receipt.fingerprint)
            return false;
        // If the receipt is for sequence 6 and writeDraft has since stored 7, no row matches,
        // changes() is 0 and the newer draft stays open.
        db.execute(u"UPDATE local_note_drafts SET acknowledged_at = ? WHERE id = ? AND sequence = ? AND fingerprint = ?"_s,
                   {noteStoredTime(_now()), draft.draftId(), receipt.sequence, receipt.fingerprint});
        return db.changes() == 1;
    });
}

std::vector<NoteDraftSummary> SqliteNotesStore::listDrafts(const NotesStoreSession &binding, const QString &noteId,
                                                           qint64 limit, const std::optional<QString> &beforeId,
                                                           const std::optional<Instant> &beforeUpdatedAt)
{
    return _read(binding, [&](SqlConnection &db) {
        // Values are bound by position, so they must be added in the order of their marks: the
        // note, the account if there is one, then the cursor and the limit from
        // _recoveryPageQuery.
        std::vector<SqlValue> arguments{noteId};
        const QString account = _draftAccountCondition(binding, arguments);
        return _draftPage(db, u"document_id = ? AND "_s + account, std::move(arguments), limit, beforeId,
                          beforeUpdatedAt);
    });
}

NoteDraftPreview SqliteNotesStore::readDraft(const NotesStoreSession &binding, const QString &noteId,
                                             const QString &draftId)
{
    return _read(binding, [&](SqlConnection &db) { return _readNoteDraft(db, binding, noteId, draftId); });
}

NoteDocument SqliteNotesStore::restoreDraft(const NotesStoreSession &binding, const NoteSummary &note,
                                            const NoteDraftPreview &preview)
{
    return _write(binding, [&](SqlConnection &db) {
        if (preview.summary.documentId != note.id())
            _stale();
        // The draft is read again here because it may have been rewritten or closed since the
        // preview was made; only content equal to the preview is restored.
        const NoteDraftPreview current = _readNoteDraft(db, binding, note.id(), preview.summary.id);
        if (!current.matches(preview))
            _stale();
        // Takes the title and content from the draft but leaves the note in its folder. _mutate
        // refuses a stale or trashed note and keeps the state being replaced as a
        // beforeDraftRestore revision.
        NoteDocument restored = _mutate(db, note,
                                        {.title = current.summary.title,
                                         .content = current.content,
                                         .reason = NoteRevisionReason::beforeDraftRestore});
        // Closes the draft in the same write as the restore, so a failed restore does not reach
        // this and close it.
        db.execute(u"UPDATE local_note_drafts SET acknowledged_at = ? WHERE id = ?"_s,
                   {noteStoredTime(_now()), current.summary.id});
        return restored;
    });
}

NoteDocument SqliteNotesStore::copyDraft(const NotesStoreSession &binding, const NoteDraftPreview &preview,
                                         const QString &title)
{
    return _write(binding, [&](SqlConnection &db) {
        const NoteDraftPreview current =
            _readNoteDraft(db, binding, preview.summary.documentId, preview.summary.id);
        if (!current.matches(preview))
            _stale();
        // The draft's ids belong to its own note, hence the fresh ones. The copy lands at the top
        // level under the given title, not the draft's, and the draft stays open.
        return _createDocument(db, current.content.withFreshIdentities([this] { return _newId(); }), std::nullopt,
                               title);
    });
}

NoteDraftPreview SqliteNotesStore::_readNoteDraft(SqlConnection &transaction, const NotesStoreSession &binding,
                                                  const QString &noteId, const QString &draftId)
{
    std::vector<SqlValue> arguments{draftId, noteId};
    const QString account = _draftAccountCondition(binding, arguments);
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT * FROM local_note_drafts WHERE id = ? AND document_id = ? AND "_s + account
            + u" AND acknowledged_at IS NULL"_s,
        arguments);
    // A closed draft, one of another note and one of another account all end here as not found.
    if (rows.size() != 1)
        throw StateError(u"Not taslağı bulunamadı."_s);
    const SqlRow &row = rows.front();
    const TextDocumentContent content = TextDocumentContent::decode(row.text(u"content_json"_s));
    const QString fingerprint = row.text(u"fingerprint"_s);
    // The fingerprint is worked out again from the decoded content, so a row whose content no
    // longer fits its stored fingerprint is never handed out.
    if (content.fingerprint() != fingerprint)
        throw FormatError(u"Not taslağı doğrulanamadı."_s);
    return {NoteDraftSummary::fromDatabaseMap(row), content, row.integer(u"sequence"_s), fingerprint};
}

// Returns the condition and adds its value to arguments, if it has one. The caller must place the
// text where that value falls in the order of marks. Without an account only drafts stored without
// one match.
QString SqliteNotesStore::_draftAccountCondition(const NotesStoreSession &binding, std::vector<SqlValue> &arguments)
{
    if (!binding.accountId)
        return u"account_id IS NULL"_s;
    arguments.push_back(*binding.accountId);
    return u"account_id IS ?"_s;
}

std::vector<NoteDraftSummary> SqliteNotesStore::_draftPage(SqlConnection &transaction, const QString &condition,
                                                           std::vector<SqlValue> arguments, qint64 limit,
                                                           const std::optional<QString> &beforeId,
                                                           const std::optional<Instant> &beforeUpdatedAt)
{
    // content_json is left out of the columns, so listing a page does not load the drafts'
    // contents.
    const QString sql = _recoveryPageQuery(
        u"SELECT id, document_id, title, base_revision, updated_at FROM local_note_drafts WHERE "_s + condition
            + u" AND acknowledged_at IS NULL"_s,
        u"updated_at"_s, u"id"_s, limit, beforeId, beforeUpdatedAt, arguments);
    std::vector<NoteDraftSummary> drafts;
    for (const SqlRow &row : transaction.query(sql, arguments))
        drafts.push_back(NoteDraftSummary::fromDatabaseMap(row));
    return drafts;
}

// Builds a page query, newest first, that continues after a cursor row. sql must already hold a
// WHERE clause, since the cursor is joined with AND, and arguments must already hold its values,
// since the cursor and the limit are added behind them.
QString SqliteNotesStore::_recoveryPageQuery(const QString &sql, const QString &timeColumn, const QString &idColumn,
                                            qint64 limit, const std::optional<QString> &cursorId,
                                            const std::optional<Instant> &cursorTime, std::vector<SqlValue> &arguments)
{
    _requireLimit(limit);
    if (cursorId.has_value() != cursorTime.has_value() || (cursorId && cursorId->isEmpty()))
        throw ArgumentError(u"A recovery cursor requires both its date and ID."_s);
    // Times are compared as text, where 'Z' sorts after '.', so "10:00:05Z" would count as later
    // than "10:00:05.5Z". Without the Z the shorter text sorts first, as it should.
    const QString time = u"rtrim("_s + timeColumn + u", 'Z')"_s;
    QString query = sql;
    if (cursorId) {
        // The id breaks ties in time, so rows with equal times are neither repeated nor skipped.
        // After a cursor at 10:00 with id "b", the page takes earlier rows and those at 10:00 with
        // a smaller id such as "a".
        query += u" AND ("_s + time + u" < rtrim(?, 'Z') OR ("_s + time + u" = rtrim(?, 'Z') AND "_s + idColumn
                 + u" < ?))"_s;
        const QString cursor = noteStoredTime(*cursorTime);
        arguments.insert(arguments.end(), {cursor, cursor, *cursorId});
    }
    // LIMIT holds the last mark of the query, so its value has to be added after the cursor's.
    arguments.push_back(limit);
    return query + u" ORDER BY "_s + time + u" DESC, "_s + idColumn + u" DESC LIMIT ?"_s;
}

} // namespace orvel
