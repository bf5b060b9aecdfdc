/*
 * Holds the base that the other note operations stand on: sessions, checks, ids, times and the
 * decoding of a stored note. A caller first gets a session from bind and passes it to each
 * operation. _check accepts it only while the store object, the database generation and the
 * account are all unchanged. Opening a note reads its row and its block rows, and _fromRows joins
 * them into one content object, refusing rows that do not fit together.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/document/document_json.h"
#include "domain/document/text_document_block.h"
#include "domain/models/notes/note_stored_time.h"

#include <QHash>
#include <QSet>
#include <atomic>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

FormatError noteContentError()
{
    return FormatError(u"Not içeriği geçersiz veya desteklenmiyor."_s);
}

// Malformed JSON is malformed content; other errors pass unchanged.
template <class Parse>
Json parsedNoteJson(const Parse &parse)
{
    try {
        return parse();
    } catch (const FormatError &) {
        throw noteContentError();
    }
}

} // namespace

// Each store object takes its own identity, so a session from one store is refused by another,
// even on the same database.
SqliteNotesStore::SqliteNotesStore(AppDatabase &database, Clock clock, IdSource newId)
    : _database(database), _clock(std::move(clock)), _idSource(std::move(newId)), _identity(_nextIdentity())
{
}

// Reads the generation and the account within one exclusive call, so that the session describes a
// single state of the database.
NotesStoreSession SqliteNotesStore::bind()
{
    return _database.exclusive([&](SqlConnection &db) {
        // Fails on a database without the notes tables.
        db.query(u"SELECT id FROM note_documents LIMIT 1"_s);
        const qint64 generation = _database.restoreGeneration();
        return NotesStoreSession{.storeIdentity = _identity, .databaseGeneration = generation, .accountId = _account(db)};
    });
}

// The body is empty on purpose: the call succeeds or throws by what _read itself does with the
// binding.
void SqliteNotesStore::validateBinding(const NotesStoreSession &binding)
{
    _read(binding, [](SqlConnection &) {});
}

NoteDocument SqliteNotesStore::open(const NotesStoreSession &binding, const QString &noteId)
{
    return _read(binding, [&](SqlConnection &db) { return _open(db, noteId); });
}

// Two missing accounts count as equal, so a session bound without an account stays usable until
// one appears.
void SqliteNotesStore::_check(SqlConnection &transaction, const NotesStoreSession &binding) const
{
    // The account is read only for a binding of this store on this generation of the file.
    if (binding.storeIdentity == _identity && binding.databaseGeneration == _database.restoreGeneration()
        && _account(transaction) == binding.accountId)
        return;
    throw StateError(u"Not çalışma alanı değişti. Notlar bölümünü yeniden açın."_s);
}

// A missing metadata row is an error, unlike a row that has no account.
std::optional<QString> SqliteNotesStore::_account(SqlConnection &database)
{
    const std::vector<SqlRow> rows = database.query(u"SELECT account_id FROM sync_metadata WHERE id = 1 LIMIT 1"_s);
    if (rows.size() != 1)
        throw StateError(u"Not hesap kapsamı okunamadı."_s);
    return rows.front().optionalText(u"account_id"_s);
}

// Returns a time strictly later than the given one, even when the clock stands still or was set
// back. If after ends in .000005 and the clock says .000003, the result ends in .000006.
Instant SqliteNotesStore::_now(const std::optional<Instant> &after) const
{
    const Instant now = _clock().toUtc();
    if (after && !now.isAfter(*after))
        return after->toUtc().addMicroseconds(1);
    return now;
}

// The counter is shared by all stores of the process and counts from 1, so 0 is never an early
// identity. Being atomic, it gives stores created on different threads different numbers.
quint64 SqliteNotesStore::_nextIdentity()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

QString SqliteNotesStore::_newId() const
{
    QString id = _idSource();
    if (!isTextDocumentIdentity(id))
        throw StateError(u"Not kimliği oluşturulamadı."_s);
    return id;
}

// Trims first and then checks, so the 200 units are counted without the outer white space. "A\nB"
// is refused because the line feed lies below 0x20.
QString SqliteNotesStore::_name(const QString &name)
{
    const QString trimmed = trimEcma(name);
    bool valid = !trimmed.isEmpty() && trimmed.size() <= 200;
    for (const QChar unit : trimmed)
        valid = valid && unit.unicode() >= 0x20 && unit.unicode() != 0x7f;
    if (!valid)
        throw FormatError(u"Ad 1–200 karakter ve tek satır olmalı."_s);
    return trimmed;
}

Json SqliteNotesStore::_decode(const QString &text)
{
    return parsedNoteJson([&] { return parseJson(text); });
}

Json SqliteNotesStore::_decode(const QByteArray &utf8)
{
    return parsedNoteJson([&] { return parseJsonUtf8(utf8.toStdString()); });
}

// The lower bound also matters to the paging code, which takes a cursor from the last item of a
// full page.
void SqliteNotesStore::_requireLimit(qint64 limit)
{
    if (limit < 1 || limit > 200)
        throw ArgumentError(u"must be between 1 and 200"_s, u"limit"_s, QString::number(limit));
}

// Opens trashed notes as well, since the query does not look at trashed_at.
NoteDocument SqliteNotesStore::_open(SqlConnection &transaction, const QString &noteId)
{
    const std::vector<SqlRow> notes = transaction.query(u"SELECT * FROM note_documents WHERE id = ?"_s, {noteId});
    if (notes.empty())
        throw StateError(u"Not bulunamadı."_s);
    return _fromRows(notes.front(), _blockRows(transaction, noteId));
}

// Rebuilds the content from columns_json, which lists the columns, and from the block rows, which
// each name their column. The rows of a column must arrive in position order.
NoteDocument SqliteNotesStore::_fromRows(const SqlRow &note, const std::vector<NoteBlockRow> &blocks)
{
    const Json columns = _decode(note.text(u"columns_json"_s));
    if (!columns.is_array())
        throw noteContentError();
    QHash<QString, Json> grouped;
    for (const NoteBlockRow &row : blocks) {
        Json block = _decode(row.blockJson);
        // The id is stored both in the row and in the block's JSON, and the two must agree.
        if (!block.is_object() || !block.contains("id") || block["id"] != Json(jsonString(row.id)))
            throw FormatError(u"Not blok kimliği geçersiz."_s);
        Json &group = grouped[row.columnId];
        if (group.is_null())
            group = Json::array();
        // The group's size is the position expected next, so positions must run 0, 1, 2 without
        // gaps or repeats. With 0, 1, 3 the third row fails, because 2 was expected.
        if (row.position != qint64(group.size()))
            throw FormatError(u"Not blok sıralaması geçersiz."_s);
        group.push_back(std::move(block));
    }
    Json contentColumns = Json::array();
    for (const Json &column : columns) {
        if (!column.is_object())
            throw noteContentError();
        Json withBlocks = column;
        const auto id = column.find("id");
        // A column without a usable id, or without rows, gets an empty block list. A group is
        // erased once used, so whatever remains in the map afterwards belongs to no column.
        const auto group = id != column.end() && id->is_string() ? grouped.find(jsonQString(*id)) : grouped.end();
        if (group != grouped.end()) {
            withBlocks["blocks"] = std::move(group.value());
            grouped.erase(group);
        } else {
            withBlocks["blocks"] = Json::array();
        }
        contentColumns.push_back(std::move(withBlocks));
    }
    Json content = Json::object();
    content["version"] = 1;
    content["columns"] = std::move(contentColumns);
    TextDocumentContent decoded = TextDocumentContent::fromJson(content);
    // Blocks left over name a column that the note does not have. Failing here keeps them from
    // being dropped silently and then lost at the next save.
    if (!grouped.isEmpty())
        throw FormatError(u"Not sütun ilişkisi geçersiz."_s);
    return {NoteSummary::fromDatabaseMap(note), std::move(decoded)};
}

SqlRow SqliteNotesStore::_folder(SqlConnection &transaction, const QString &folderId)
{
    const std::vector<SqlRow> rows = transaction.query(u"SELECT * FROM note_folders WHERE id = ?"_s, {folderId});
    if (rows.empty())
        throw StateError(u"Klasör bulunamadı."_s);
    return rows.front();
}

// Without a parent the loop does not run, so the top level is always allowed. Moving A below C,
// where C lies in B and B in A, visits C and B, then meets A in the seen set and is refused.
void SqliteNotesStore::_validateParent(SqlConnection &transaction, const std::optional<QString> &parentId,
                                       const std::optional<QString> &moving)
{
    // Walking up to the root refuses a target inside the moved folder, a target below a
    // trashed folder, and a loop in stored data.
    QSet<QString> seen;
    if (moving)
        seen.insert(*moving);
    std::optional<QString> current = parentId;
    while (current) {
        if (seen.contains(*current))
            throw StateError(u"Klasör kendi altına taşınamaz."_s);
        seen.insert(*current);
        const SqlRow folder = _folder(transaction, *current);
        if (!folder.value(u"trashed_at"_s).isNull())
            throw StateError(u"Hedef klasör çöp kutusunda."_s);
        current = folder.optionalText(u"parent_id"_s);
    }
}

// The creation time is compared besides id and revision, so another note stored under the same id
// does not pass even if its revision number is equal.
void SqliteNotesStore::_expectRevision(const NoteSummary &stored, const NoteSummary &expected)
{
    if (stored.id() != expected.id() || stored.revision() != expected.revision()
        || !stored.createdAt().isAtSameMomentAs(expected.createdAt()))
        _stale();
}

// Does not return; callers go on after it as if the check had passed, so it must keep throwing.
void SqliteNotesStore::_stale()
{
    throw StateError(u"Not başka bir yerde değişti. Yeniden açın."_s);
}

} // namespace orvel
