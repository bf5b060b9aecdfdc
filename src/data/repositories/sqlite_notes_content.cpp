#include "data/repositories/sqlite_notes_store.h"

#include "core/database/schema/document_snapshot_blobs.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "domain/document/document_json.h"
#include "domain/models/notes/note_stored_time.h"
#include "domain/sync/notes_wire_budget.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The next state against the sync wire rules when only its changed blocks were checked
// (_writeContent): the title, ids, times and columns go through the strict wire reader
// with the columns emptied, and the budget adds the sizes of the block texts.
void checkNoteWire(const NoteDocument &next, std::size_t blockBytes)
{
    QList<TextDocumentColumn> columns;
    for (const TextDocumentColumn &column : next.content.columns())
        columns.push_back(TextDocumentColumn(column.id(), column.weight(), {}));
    const NoteDocumentWire envelope =
        SqliteNotesSyncAdapter::documentWire({next.summary, TextDocumentContent(std::move(columns))});
    if (writeJsonUtf8(envelope.toJson()).size() + blockBytes > kNotesWireBudgetBytes)
        throw notesWireError();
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

// The texts as the file would hold them: a bound text has its unpaired surrogates replaced.
NoteBlockTexts noteBlockTexts(const TextDocumentBlock &block, const Json &json)
{
    return {QByteArray::fromStdString(writeJsonUtf8(json)), replaceLoneSurrogates(noteBlockSearchText(block)).toUtf8()};
}

// A statement of a content write, prepared when it first runs: a save that changes one
// block prepares only what it needs.
class NoteBlockStatement {
public:
    NoteBlockStatement(SqlConnection &transaction, QString sql) : _transaction(transaction), _sql(std::move(sql)) {}

    SqlStatement &prepared()
    {
        if (!_statement)
            _statement.emplace(_transaction.prepare(_sql));
        return *_statement;
    }
    // Steps the statement once with `values` bound; true when it gave a row.
    bool run(const std::vector<SqlValue> &values)
    {
        prepared().bindAll(values);
        return _statement->step();
    }
    SqlValue column(int index) const { return _statement->column(index); }
    void reset() { _statement->reset(); }

private:
    SqlConnection &_transaction;
    QString _sql;
    std::optional<SqlStatement> _statement;
};

void runNoteBlockStatement(NoteBlockStatement &statement, const std::vector<SqlValue> &values)
{
    statement.run(values);
    statement.reset();
}

// Runs the insert or the update (by id and note, ?1 and ?2) of the block row with its six
// values, the texts bound as the UTF-8 they are kept in.
void writeNoteBlockRow(NoteBlockStatement &statement, const QString &noteId, const NoteBlockRow &row)
{
    SqlStatement &prepared = statement.prepared();
    prepared.bind(1, row.id);
    prepared.bind(2, noteId);
    prepared.bind(3, row.columnId);
    prepared.bind(4, row.position);
    prepared.bindUtf8(5, row.blockJson);
    prepared.bindUtf8(6, row.searchText);
    prepared.step();
    prepared.reset();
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
    const std::vector<SqlRow> notes =
        transaction.query(u"SELECT * FROM note_documents WHERE id = ?"_s, {expected.id()});
    if (notes.empty())
        throw StateError(u"Not bulunamadı."_s);
    // Read whole and strictly first: a change over a damaged row would keep a revision that
    // cannot be read back.
    const std::vector<NoteBlockRow> storedBlocks = _blockRows(transaction, expected.id());
    const NoteDocument storedDocument = _fromRows(notes.front(), storedBlocks);
    const NoteSummary &stored = storedDocument.summary;
    _expectRevision(stored, expected);
    // Only a restore may change a note in the trash.
    if (stored.trashedAt() && change.trashed != false)
        throw StateError(u"Önce notu çöp kutusundan geri getirin."_s);
    const std::optional<QString> folderId = change.changeLocation ? change.folderId : stored.folderId();
    _validateParent(transaction, folderId);
    const Instant now = _now(stored.updatedAt());
    const std::optional<Instant> trashedAt = change.trashed == true ? std::optional<Instant>(now) : std::nullopt;
    const NoteDocument next{NoteSummary({.id = stored.id(),
                                         .title = change.title.value_or(stored.title()),
                                         .folderId = folderId,
                                         .revision = expected.revision() + 1,
                                         .createdAt = stored.createdAt(),
                                         .updatedAt = now,
                                         .trashedAt = trashedAt}),
                            change.content ? *change.content : storedDocument.content};
    if (!change.content)
        SqliteNotesSyncAdapter::documentWire(next);

    const QString snapshotHash = storeDocumentSnapshotBlob(
        transaction, _revisionSnapshotJson(stored.id(), stored.title(), stored.folderId(), stored.trashedAt(),
                                           writeJsonUtf8(storedDocument.content.toJson())));
    const NoteRevisionReason reason = change.reason.value_or(noteRevisionReasonOf(change.trashed));
    const QString nowText = noteStoredTime(now);
    transaction.execute(u"INSERT INTO local_note_revisions (id, document_id, source_revision, snapshot_hash, "
                        "wire_payload_hash, reason, created_at) VALUES (?, ?, ?, ?, NULL, ?, ?)"_s,
                        {_newId(), stored.id(), stored.revision(), snapshotHash, toCode(reason), nowText});
    if (change.content)
        checkNoteWire(next, _writeContent(transaction, stored.id(), *change.content, storedBlocks, &_blockTexts));
    // Inside this transaction the row was read and compared above; its change count adds nothing.
    transaction.execute(u"UPDATE note_documents SET title = ?, title_search = ?, folder_id = ?, revision = ?, "
                        "columns_json = ?, updated_at = ?, trashed_at = ? WHERE id = ? AND revision = ?"_s,
                        {next.summary.title(), foldTurkish(next.summary.title()), folderId, next.summary.revision(),
                         _columns(next.content), nowText,
                         trashedAt ? SqlValue(nowText) : SqlValue(), stored.id(), expected.revision()});
    return next;
}

NoteBlockRow NoteBlockRow::fromColumns(const SqlColumns &row)
{
    return {row.text(u"id"_s), row.text(u"column_id"_s), row.integer(u"position"_s), row.utf8Text(u"block_json"_s),
            row.utf8Text(u"search_text"_s)};
}

std::vector<NoteBlockRow> SqliteNotesStore::_blockRows(SqlConnection &transaction, const QString &noteId)
{
    return transaction.queryRecords(u"SELECT id, column_id, position, block_json, search_text FROM note_blocks "
                                    "WHERE document_id = ? ORDER BY position, id"_s,
                                    {noteId}, &NoteBlockRow::fromColumns);
}

QByteArray SqliteNotesStore::_revisionSnapshotHead(const QString &id, const QString &title,
                                                   const std::optional<QString> &folderId,
                                                   const std::optional<Instant> &trashedAt)
{
    Json snapshot = Json::object();
    snapshot["version"] = 1;
    snapshot["id"] = jsonString(id);
    snapshot["title"] = jsonString(title);
    snapshot["folder_id"] = folderId ? Json(jsonString(*folderId)) : Json(nullptr);
    snapshot["trashed_at"] = trashedAt ? Json(jsonString(noteStoredTime(*trashedAt))) : Json(nullptr);
    std::string head = writeJsonUtf8(snapshot);
    head.pop_back();
    head += ",\"content\":";
    return QByteArray::fromStdString(head);
}

QByteArray SqliteNotesStore::_revisionSnapshotJson(const QString &id, const QString &title,
                                                   const std::optional<QString> &folderId,
                                                   const std::optional<Instant> &trashedAt, QByteArrayView contentJson)
{
    const QByteArray head = _revisionSnapshotHead(id, title, folderId, trashedAt);
    // One buffer for the whole text: the content of a long note is large.
    QByteArray text;
    text.reserve(head.size() + contentJson.size() + 1);
    text += head;
    text += contentJson;
    text += '}';
    return text;
}

std::size_t SqliteNotesStore::_writeContent(SqlConnection &transaction, const QString &noteId,
                                            const TextDocumentContent &content,
                                            const std::vector<NoteBlockRow> &storedBlocks, NoteBlockTextMemo *memo)
{
    QHash<QString, const NoteBlockRow *> stored;
    stored.reserve(qsizetype(storedBlocks.size()));
    for (const NoteBlockRow &row : storedBlocks)
        stored.insert(row.id, &row);

    // Identities are never given up, so a block deleted now can come back from a revision
    // under its old id; one that belongs to another note fails the insert and the write.
    // A stored block whose text is unchanged registered its identities when it was written.
    NoteBlockStatement owner(transaction, u"SELECT document_id FROM note_content_identities WHERE id = ?"_s);
    NoteBlockStatement registration(transaction,
                                    u"INSERT INTO note_content_identities (id, document_id) VALUES (?, ?)"_s);
    QSet<QString> known;
    const auto identity = [&](const QString &id) {
        if (known.contains(id))
            return;
        known.insert(id);
        const bool registered = owner.run({id}) && owner.column(0) == SqlValue(noteId);
        owner.reset();
        if (!registered)
            runNoteBlockStatement(registration, {id, noteId});
    };

    // Without a memo (the sync adapter) the texts of every block are worked out.
    NoteBlockTextMemo::Blocks unkept;
    NoteBlockTextMemo::Blocks &kept = memo ? memo->note(noteId) : unkept;
    struct Wanted {
        NoteBlockRow row;
        const NoteBlockRow *stored;
    };
    std::vector<Wanted> wanted;
    std::vector<bool> storedWanted(storedBlocks.size(), false); // by index of storedBlocks
    std::size_t blockBytes = 0;
    for (const TextDocumentColumn &column : content.columns()) {
        identity(column.id());
        qint64 position = 0;
        for (const TextDocumentBlock &block : column.blocks()) {
            std::optional<Json> json;
            auto texts = kept.constFind(block.id());
            if (texts == kept.constEnd() || !(texts->block == block)) {
                json = block.toJson();
                texts = kept.insert(block.id(), {block, noteBlockTexts(block, *json)});
            }
            NoteBlockRow row{block.id(), column.id(), position++, texts->texts.blockJson, texts->texts.searchText};
            blockBytes += std::size_t(row.blockJson.size()) + (row.position > 0 ? 1 : 0);
            const NoteBlockRow *storedRow = stored.value(block.id(), nullptr);
            if (!storedRow || storedRow->blockJson != row.blockJson) {
                // The other blocks passed the wire rules when they were written.
                validateNotesWireBudget(json ? *json : block.toJson());
                identity(block.id());
                if (block.tableData())
                    for (const QString &id : block.tableData()->identities())
                        identity(id);
            }
            if (storedRow)
                storedWanted[std::size_t(storedRow - storedBlocks.data())] = true;
            wanted.push_back({std::move(row), storedRow});
        }
    }
    // Blocks gone from the note are let go once they outnumber the note's own.
    if (std::size_t(kept.size()) > 2 * wanted.size() + 64) {
        QSet<QString> ids;
        for (const Wanted &entry : wanted)
            ids.insert(entry.row.id);
        kept.removeIf([&](NoteBlockTextMemo::Blocks::iterator entry) { return !ids.contains(entry.key()); });
    }

    NoteBlockStatement removal(transaction, u"DELETE FROM note_blocks WHERE id = ? AND document_id = ?"_s);
    for (std::size_t i = 0; i < storedBlocks.size(); ++i)
        if (!storedWanted[i])
            runNoteBlockStatement(removal, {storedBlocks[i].id, noteId});

    NoteBlockStatement insertion(transaction,
                                 u"INSERT INTO note_blocks (id, document_id, column_id, position, block_json, "
                                 "search_text) VALUES (?, ?, ?, ?, ?, ?)"_s);
    NoteBlockStatement update(transaction,
                              u"UPDATE note_blocks SET id = ?1, document_id = ?2, column_id = ?3, position = ?4, "
                              "block_json = ?5, search_text = ?6 WHERE id = ?1 AND document_id = ?2"_s);
    for (const Wanted &entry : wanted) {
        if (!entry.stored)
            writeNoteBlockRow(insertion, noteId, entry.row);
        else if (!(entry.row == *entry.stored))
            writeNoteBlockRow(update, noteId, entry.row);
    }
    return blockBytes;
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
