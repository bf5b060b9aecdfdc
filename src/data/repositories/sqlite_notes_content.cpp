#include "data/repositories/sqlite_notes_store.h"

#include "core/database/schema/document_snapshot_blobs.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "domain/models/notes/note_stored_time.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The state a revision keeps, as compact JSON with its keys in this order.
QString noteRevisionSnapshotJson(const NoteDocument &stored)
{
    const NoteSummary &summary = stored.summary;
    Json snapshot = Json::object();
    snapshot["version"] = 1;
    snapshot["id"] = jsonString(summary.id());
    snapshot["title"] = jsonString(summary.title());
    snapshot["folder_id"] = summary.folderId() ? Json(jsonString(*summary.folderId())) : Json(nullptr);
    snapshot["trashed_at"] =
        summary.trashedAt() ? Json(jsonString(noteStoredTime(*summary.trashedAt()))) : Json(nullptr);
    snapshot["content"] = stored.content.toJson();
    return writeJson(snapshot);
}

// The block's text, then its table's cell texts row by row, on separate lines, folded.
QString noteBlockSearchText(const TextDocumentBlock &block)
{
    QStringList lines{block.text()};
    if (block.tableData())
        for (const DocumentTableRow &row : block.tableData()->rows())
            for (const DocumentTableCell &cell : row.cells())
                lines.push_back(cell.text());
    return foldTurkish(lines.join(QLatin1Char('\n')));
}

// A note_blocks row without its document id, in column order.
struct NoteBlockRow {
    QString id;
    QString columnId;
    qint64 position;
    QString blockJson;
    QString searchText;

    bool sameAs(const SqlRow &stored) const
    {
        return stored.value(u"column_id"_s) == SqlValue(columnId) && stored.value(u"position"_s) == SqlValue(position)
               && stored.value(u"block_json"_s) == SqlValue(blockJson)
               && stored.value(u"search_text"_s) == SqlValue(searchText);
    }
};

void runNoteBlockStatement(SqlStatement &statement, const std::vector<SqlValue> &values)
{
    statement.bindAll(values);
    statement.step();
    statement.reset();
}

NoteRevisionReason noteRevisionReasonOf(std::optional<bool> trashed)
{
    if (!trashed)
        return NoteRevisionReason::beforeEdit;
    return *trashed ? NoteRevisionReason::beforeTrash : NoteRevisionReason::beforeRestore;
}

} // namespace

NoteDocument SqliteNotesStore::saveContent(const NotesStoreSession &binding, const NoteSummary &summary,
                                           const TextDocumentContent &content)
{
    return _write(binding, [&](SqlConnection &db) { return _mutate(db, summary, {.content = content}); });
}

NoteDocument SqliteNotesStore::_mutate(SqlConnection &transaction, const NoteSummary &expected,
                                       const NoteChange &change)
{
    const NoteDocument stored = _open(transaction, expected.id());
    _expectRevision(stored.summary, expected);
    // Only a restore may change a note in the trash.
    if (stored.summary.trashedAt() && change.trashed != false)
        throw StateError(u"Önce notu çöp kutusundan geri getirin."_s);
    const std::optional<QString> folderId = change.changeLocation ? change.folderId : stored.summary.folderId();
    _validateParent(transaction, folderId);
    const Instant now = _now(stored.summary.updatedAt());
    const std::optional<Instant> trashedAt = change.trashed == true ? std::optional<Instant>(now) : std::nullopt;
    const NoteDocument next{NoteSummary({.id = stored.summary.id(),
                                         .title = change.title.value_or(stored.summary.title()),
                                         .folderId = folderId,
                                         .revision = expected.revision() + 1,
                                         .createdAt = stored.summary.createdAt(),
                                         .updatedAt = now,
                                         .trashedAt = trashedAt}),
                            change.content.value_or(stored.content)};
    SqliteNotesSyncAdapter::documentWire(next);

    const QString snapshotHash = storeDocumentSnapshotBlob(transaction, noteRevisionSnapshotJson(stored));
    const NoteRevisionReason reason = change.reason.value_or(noteRevisionReasonOf(change.trashed));
    const QString nowText = noteStoredTime(now);
    transaction.execute(u"INSERT INTO local_note_revisions (id, document_id, source_revision, snapshot_hash, "
                        "wire_payload_hash, reason, created_at) VALUES (?, ?, ?, ?, NULL, ?, ?)"_s,
                        {_newId(), stored.summary.id(), stored.summary.revision(), snapshotHash,
                         toCode(reason), nowText});
    if (change.content)
        _writeContent(transaction, stored.summary.id(), *change.content);
    // Inside this transaction the row was read and compared above; its change count adds nothing.
    transaction.execute(u"UPDATE note_documents SET title = ?, title_search = ?, folder_id = ?, revision = ?, "
                        "columns_json = ?, updated_at = ?, trashed_at = ? WHERE id = ? AND revision = ?"_s,
                        {next.summary.title(), foldTurkish(next.summary.title()), folderId, next.summary.revision(),
                         _columns(next.content), nowText,
                         trashedAt ? SqlValue(nowText) : SqlValue(), stored.summary.id(), expected.revision()});
    return next;
}

void SqliteNotesStore::_writeContent(SqlConnection &transaction, const QString &noteId,
                                     const TextDocumentContent &content)
{
    QStringList identities;
    QSet<QString> known;
    const auto identity = [&](const QString &id) {
        if (!known.contains(id)) {
            known.insert(id);
            identities.push_back(id);
        }
    };
    std::vector<NoteBlockRow> wanted;
    QSet<QString> wantedIds;
    for (const TextDocumentColumn &column : content.columns()) {
        identity(column.id());
        qint64 position = 0;
        for (const TextDocumentBlock &block : column.blocks()) {
            identity(block.id());
            if (block.tableData())
                for (const QString &id : block.tableData()->identities())
                    identity(id);
            wanted.push_back({block.id(), column.id(), position++, writeJson(block.toJson()), noteBlockSearchText(block)});
            wantedIds.insert(block.id());
        }
    }

    // Identities are never given up, so a block deleted now can come back from a revision
    // under its old id; one that belongs to another note fails the insert and the write.
    QSet<QString> registered;
    for (const SqlRow &row :
         transaction.query(u"SELECT id FROM note_content_identities WHERE document_id = ?"_s, {noteId}))
        registered.insert(row.text(u"id"_s));
    SqlStatement registration =
        transaction.prepare(u"INSERT INTO note_content_identities (id, document_id) VALUES (?, ?)"_s);
    for (const QString &id : identities)
        if (!registered.contains(id))
            runNoteBlockStatement(registration, {id, noteId});

    const std::vector<SqlRow> storedRows =
        transaction.query(u"SELECT * FROM note_blocks WHERE document_id = ?"_s, {noteId});
    QHash<QString, const SqlRow *> stored;
    for (const SqlRow &row : storedRows)
        stored.insert(row.text(u"id"_s), &row);
    SqlStatement removal = transaction.prepare(u"DELETE FROM note_blocks WHERE id = ? AND document_id = ?"_s);
    for (const SqlRow &row : storedRows)
        if (!wantedIds.contains(row.text(u"id"_s)))
            runNoteBlockStatement(removal, {row.value(u"id"_s), noteId});

    SqlStatement insertion = transaction.prepare(
        u"INSERT INTO note_blocks (id, document_id, column_id, position, block_json, search_text) "
        "VALUES (?, ?, ?, ?, ?, ?)"_s);
    SqlStatement update = transaction.prepare(
        u"UPDATE note_blocks SET id = ?, document_id = ?, column_id = ?, position = ?, block_json = ?, "
        "search_text = ? WHERE id = ? AND document_id = ?"_s);
    for (const NoteBlockRow &row : wanted) {
        const std::vector<SqlValue> values{row.id, noteId, row.columnId, row.position, row.blockJson, row.searchText};
        const auto found = stored.constFind(row.id);
        if (found == stored.constEnd()) {
            runNoteBlockStatement(insertion, values);
        } else if (!row.sameAs(**found)) {
            std::vector<SqlValue> withKey = values;
            withKey.insert(withKey.end(), {row.id, noteId});
            runNoteBlockStatement(update, withKey);
        }
    }
}

QString SqliteNotesStore::_columns(const TextDocumentContent &content)
{
    Json columns = Json::array();
    for (const TextDocumentColumn &column : content.columns()) {
        Json entry = Json::object();
        entry["id"] = jsonString(column.id());
        entry["weight"] = column.weight();
        columns.push_back(std::move(entry));
    }
    return writeJson(columns);
}

} // namespace orvel
