/*
 * Connects notes to categories and ideas through note_links, and lists those links from either
 * side. noteLinkTable gives the table and column names for a kind, so one query text serves both
 * kinds, while ids and search text are bound as values. Reads run inside _read and changes inside
 * _write, and the note or target is checked on the same connection before links are listed or
 * changed. Both lists page by the last row's sort key: they fetch one row more than they return
 * and build the next cursor from the last row kept.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/errors/errors.h"
#include "data/repositories/note_link_table.h"
#include "domain/models/notes/note_stored_time.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Rows per page in both lists. The queries ask for 31, and the 31st row only shows that another
// page exists.
constexpr qint64 kLinkPage = 30;

// I, İ and ı are one letter; then lower case, and LIKE's wildcards escaped.
QString noteLinkSearch(const QString &text)
{
    // The three letters are replaced before toLower, because Unicode lower case turns İ into an i
    // followed by a combining dot, which would no longer match a plain i. The backslash is escaped
    // before % and _, or the backslashes added for those two would be doubled. For example, "I_5%"
    // becomes "i\_5\%".
    QString folded = text;
    folded.replace(u'I', u'i').replace(u'İ', u'i').replace(u'ı', u'i');
    return folded.toLower()
        .replace(u"\\"_s, u"\\\\"_s)
        .replace(u"%"_s, u"\\%"_s)
        .replace(u"_"_s, u"\\_"_s);
}

// The column folded as noteLinkSearch folds the search: the Turkish capitals by replace,
// the ASCII letters by lower.
QString noteLinkSearchExpression(const QString &column)
{
    // Each pass wraps the expression built so far in one more replace call, so the first pair ends
    // up innermost. SQLite's built-in lower changes ASCII letters only, which is why the other
    // capitals need a pair of their own here. The column name goes into the SQL as it stands and
    // must come from code, not from input.
    QString expression = column;
    for (const auto &[from, to] : {std::pair{u"I"_s, u"i"_s}, std::pair{u"İ"_s, u"i"_s}, std::pair{u"ı"_s, u"i"_s},
                                   std::pair{u"Ç"_s, u"ç"_s}, std::pair{u"Ğ"_s, u"ğ"_s}, std::pair{u"Ö"_s, u"ö"_s},
                                   std::pair{u"Ş"_s, u"ş"_s}, std::pair{u"Ü"_s, u"ü"_s}})
        expression = u"replace("_s + expression + u", '"_s + from + u"', '"_s + to + u"')"_s;
    return u"lower("_s + expression + u")"_s;
}

// Values for category_sync_id and idea_sync_id, in that order. One holds the target's sync id and
// the other stays null; applyLinkChanges relies on the order by index.
std::vector<SqlValue> linkColumns(const NoteLinkTarget &target)
{
    const bool category = target.kind() == NoteLinkKind::category;
    return {category ? SqlValue(target.syncId()) : SqlValue(), category ? SqlValue() : SqlValue(target.syncId())};
}

} // namespace

// Turns a local row id into a target that links can store. The result is empty for an id below 1,
// a missing or deleted row, and a row that has no sync_id yet, since links refer to sync ids and
// not to local ids.
std::optional<NoteLinkTarget> SqliteNotesStore::linkTargetForLocalId(const NotesStoreSession &binding,
                                                                     NoteLinkKind kind, qint64 localId)
{
    if (localId <= 0)
        return std::nullopt;
    return _read(binding, [&](SqlConnection &db) -> std::optional<NoteLinkTarget> {
        const NoteLinkTable linked = noteLinkTable(kind);
        const std::vector<SqlRow> rows = db.query(
            u"SELECT sync_id FROM "_s + linked.table + u" WHERE id = ? AND is_deleted = 0 LIMIT 1"_s, {localId});
        if (rows.empty() || rows.front().value(u"sync_id"_s).isNull())
            return std::nullopt;
        return NoteLinkTarget(kind, validateNoteLinkEndpoint(rows.front().text(u"sync_id"_s)));
    });
}

// Lists the records of one kind with a flag for whether this note links to them. The left join
// keeps unlinked records in the result. A deleted record is listed only while the note still links
// to it, marked unavailable, so that the link can be seen and removed.
NoteLinkPage SqliteNotesStore::listLinkTargets(const NotesStoreSession &binding, const NoteSummary &note,
                                               NoteLinkKind kind, bool linkedOnly, const QString &search,
                                               const std::optional<NoteLinkCursor> &after)
{
    if (after)
        validateNoteLinkEndpoint(after->syncId);
    const QString trimmed = search.trimmed();
    if (trimmed.size() > 200)
        throw ArgumentError(u"Bağlantı araması çok uzun."_s);
    return _read(binding, [&](SqlConnection &db) {
        _requireNoteLinkDocument(db, note);
        const NoteLinkTable linked = noteLinkTable(kind);
        const QString title = u"p."_s + linked.titleColumn;
        QString sql = u"SELECT p.id AS local_id, p.sync_id, "_s + title
                      + u" AS title, p.is_deleted AS unavailable, link.id IS NOT NULL AS linked FROM "_s + linked.table
                      + u" p LEFT JOIN note_links link ON link."_s + linked.linkColumn
                      + u" = p.sync_id AND link.note_id = ? WHERE p.sync_id IS NOT NULL "
                        "AND (p.is_deleted = 0 OR link.id IS NOT NULL)"_s;
        // The placeholders are positional, so values are pushed in the order their conditions
        // appear in the SQL: note id, search pattern, the three cursor values, then the limit. A
        // new condition must add its text and its value at the same point.
        std::vector<SqlValue> arguments{note.id()};
        if (linkedOnly)
            sql += u" AND link.id IS NOT NULL"_s;
        if (!trimmed.isEmpty()) {
            sql += u" AND "_s + noteLinkSearchExpression(title) + u" LIKE ? ESCAPE '\\'"_s;
            arguments.push_back(u"%"_s + noteLinkSearch(trimmed) + u"%"_s);
        }
        // Continues after the cursor's title, or within the same title after its sync id. With a
        // cursor of ("Ev", "b"), the row ("Ev", "c") follows but ("Ev", "a") does not. The
        // collation has to be the same here and in ORDER BY, or pages would skip or repeat rows.
        if (after) {
            sql += u" AND ("_s + title + u" > ? COLLATE BINARY OR ("_s + title
                   + u" = ? COLLATE BINARY AND p.sync_id > ? COLLATE BINARY))"_s;
            arguments.insert(arguments.end(), {after->title, after->title, after->syncId});
        }
        sql += u" ORDER BY "_s + title + u" COLLATE BINARY, p.sync_id COLLATE BINARY LIMIT ?"_s;
        arguments.push_back(kLinkPage + 1);
        const std::vector<SqlRow> rows = db.query(sql, arguments);
        NoteLinkPage page;
        for (std::size_t i = 0; i < rows.size() && i < std::size_t(kLinkPage); ++i) {
            const SqlRow &row = rows[i];
            page.items.push_back({.target = NoteLinkTarget(kind, validateNoteLinkEndpoint(row.text(u"sync_id"_s))),
                                  .localId = row.integer(u"local_id"_s),
                                  .title = row.text(u"title"_s),
                                  .unavailable = row.integer(u"unavailable"_s) == 1,
                                  .linked = row.integer(u"linked"_s) == 1});
        }
        // The cursor is taken from the 30th item and not from the extra row, so that the extra row
        // opens the next page.
        if (rows.size() > std::size_t(kLinkPage))
            page.next = page.items.back().cursor();
        return page;
    });
}

// Checks the note and every target to add before the first row changes. Targets to remove are not
// checked, so a link to a deleted record can still be taken away. Removals run before additions,
// so a target present in both sets ends up linked.
void SqliteNotesStore::applyLinkChanges(const NotesStoreSession &binding, const NoteLinkChanges &changes,
                                        const NoteSummary &note)
{
    _write(binding, [&](SqlConnection &db) {
        _requireNoteLinkDocument(db, note);
        for (const NoteLinkTarget &target : changes.toAdd())
            _requireNoteLinkTarget(db, target, true);
        for (const NoteLinkTarget &target : changes.toRemove())
            db.execute(u"DELETE FROM note_links WHERE id = ? AND note_id = ?"_s, {target.linkId(note.id()), note.id()});
        for (const NoteLinkTarget &target : changes.toAdd()) {
            const QString linkId = target.linkId(note.id());
            const std::vector<SqlValue> columns = linkColumns(target);
            // Adding a link that is already stored changes nothing, provided the stored row agrees
            // in all its columns. A row with this id but another note or target is an error and is
            // not overwritten.
            const std::vector<SqlRow> stored = db.query(u"SELECT * FROM note_links WHERE id = ?"_s, {linkId});
            if (stored.empty()) {
                db.execute(u"INSERT INTO note_links (id, sync_id, note_id, category_sync_id, idea_sync_id) "
                           "VALUES (?, ?, ?, ?, ?)"_s,
                           {linkId, linkId, note.id(), columns[0], columns[1]});
                continue;
            }
            const SqlRow &row = stored.front();
            if (row.value(u"sync_id"_s) != SqlValue(linkId) || row.value(u"note_id"_s) != SqlValue(note.id())
                || row.value(u"category_sync_id"_s) != columns[0] || row.value(u"idea_sync_id"_s) != columns[1])
                throw StateError(u"Not bağlantısı kimliği doğrulanamadı."_s);
        }
    });
}

// Lists the notes linked to a target, newest update first, without trashed ones. The target may
// itself be deleted, but its row must still exist.
NoteListPage SqliteNotesStore::listLinkedNotes(const NotesStoreSession &binding, const NoteLinkTarget &target,
                                               const std::optional<NoteListCursor> &after)
{
    if (after)
        validateNoteLinkEndpoint(after->id);
    return _read(binding, [&](SqlConnection &db) {
        _requireNoteLinkTarget(db, target, false);
        const NoteLinkTable linked = noteLinkTable(target.kind());
        QString sql = u"SELECT n.id, n.title, n.folder_id, n.revision, n.created_at, n.updated_at, n.trashed_at "
                      "FROM note_documents n JOIN note_links link ON link.note_id = n.id WHERE link."_s
                      + linked.linkColumn + u" = ? AND n.trashed_at IS NULL"_s;
        std::vector<SqlValue> arguments{target.syncId()};
        if (after) {
            // The trailing Z is cut from both sides so that times with different numbers of
            // fraction digits compare in time order. Notes updated at the same moment are told
            // apart by id, descending as in ORDER BY.
            sql += u" AND (rtrim(n.updated_at, 'Z') < rtrim(?, 'Z') OR (rtrim(n.updated_at, 'Z') = rtrim(?, 'Z') "
                   "AND n.id < ?))"_s;
            const QString time = noteStoredTime(after->updatedAt);
            arguments.insert(arguments.end(), {time, time, after->id});
        }
        arguments.push_back(kLinkPage + 1);
        const std::vector<SqlRow> rows =
            db.query(sql + u" ORDER BY rtrim(n.updated_at, 'Z') DESC, n.id DESC LIMIT ?"_s, arguments);
        NoteListPage page;
        for (std::size_t i = 0; i < rows.size() && i < std::size_t(kLinkPage); ++i)
            page.items.push_back(NoteSummary::fromDatabaseMap(rows[i]));
        if (rows.size() > std::size_t(kLinkPage))
            page.nextCursor = page.items.back().cursor();
        return page;
    });
}

// Refuses a note that is gone, trashed, or was created at another moment than the caller's copy.
// The revision is not compared, so edits to the text do not block link changes.
void SqliteNotesStore::_requireNoteLinkDocument(SqlConnection &transaction, const NoteSummary &note)
{
    validateNoteLinkEndpoint(note.id());
    if (!_positionDocumentMatches(transaction, note))
        throw StateError(u"Not değişti veya silindi. Notu yeniden açın."_s);
}

// With liveOnly a deleted record counts as missing; without it any row with the sync id will do.
void SqliteNotesStore::_requireNoteLinkTarget(SqlConnection &transaction, const NoteLinkTarget &target,
                                              bool liveOnly)
{
    const NoteLinkTable linked = noteLinkTable(target.kind());
    if (transaction
            .query(u"SELECT id FROM "_s + linked.table + u" WHERE sync_id = ?"_s
                       + (liveOnly ? u" AND is_deleted = 0"_s : QString()) + u" LIMIT 1"_s,
                   {target.syncId()})
            .empty())
        throw StateError(u"Bağlanacak kayıt bulunamadı veya silinmiş."_s);
}

} // namespace orvel
