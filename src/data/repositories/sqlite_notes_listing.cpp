/*
 * Lists notes page by page, newest update first, either from one folder, from the trash or as
 * search results. The SQL is assembled from conditions while the bound values are collected beside
 * it, so both must grow in the same order. One row beyond the limit is fetched to learn whether a
 * next page exists. When searching, each row also gets an excerpt made from its first matching
 * block.
 */
#include "data/repositories/sqlite_notes_store.h"

#include "core/utils/text.h"
#include "data/repositories/note_search_excerpt.h"
#include "domain/models/notes/note_stored_time.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Stored times end in "Z" after three or six fraction digits; without it they order as
// text the way their instants order ("…00.000" before "…00.000001").
const QString kNoteUpdatedOrder = u"rtrim(d.updated_at, 'Z')"_s;

// Gives the cursor's time the same form as the sort expression. It drops the last character, so it
// relies on noteStoredTime ending in Z: "…00.000Z" becomes "…00.000".
QString noteCursorTime(const Instant &instant)
{
    QString text = noteStoredTime(instant);
    text.chop(1);
    return text;
}

} // namespace

// The limit must be 1 to 200. A query that is blank after trimming counts as no search. Without a
// search or the trash, an empty folderId selects the notes that lie in no folder, not the notes of
// all folders.
NoteListPage SqliteNotesStore::listDocuments(const NotesStoreSession &binding, const std::optional<QString> &folderId,
                                             qint64 limit, const QString &query, bool trashed,
                                             const std::optional<NoteListCursor> &after)
{
    return _read(binding, [&](SqlConnection &db) {
        _requireLimit(limit);
        const QString folded = foldTurkish(trimEcma(query));
        const bool searching = !folded.isEmpty();
        QString columns = u"d.id, d.title, d.folder_id, d.revision, d.created_at, d.updated_at, d.trashed_at"_s;
        QStringList conditions{trashed ? u"d.trashed_at IS NOT NULL"_s : u"d.trashed_at IS NULL"_s};
        std::vector<SqlValue> arguments;
        // A search and the trash look through every folder.
        if (searching) {
            const QString pattern = u"%"_s + escapeLike(folded) + u"%"_s;
            // Picks the first matching block in document order. It is null when only the title
            // matched, and the excerpt is then made without a block.
            columns += u", (SELECT b.block_json FROM note_blocks b WHERE b.document_id = d.id "
                       "AND b.search_text LIKE ? ESCAPE '\\' ORDER BY b.position, b.id LIMIT 1) "
                       "AS search_match_block_json"_s;
            conditions << u"(d.title_search LIKE ? ESCAPE '\\' OR EXISTS (SELECT 1 FROM note_blocks b "
                          "WHERE b.document_id = d.id AND b.search_text LIKE ? ESCAPE '\\'))"_s;
            // The pattern is bound three times: once for the subquery among the columns, which
            // comes first in the SQL text, then for the title and for the block test.
            arguments.insert(arguments.end(), {pattern, pattern, pattern});
        } else if (!trashed && folderId) {
            conditions << u"d.folder_id = ?"_s;
            arguments.push_back(*folderId);
        } else if (!trashed) {
            conditions << u"d.folder_id IS NULL"_s;
        }
        if (after) {
            // Both uses of %1 become the sort expression, so the cursor is compared by exactly
            // what ORDER BY sorts by.
            conditions << u"(%1 < ? OR (%1 = ? AND d.id < ?))"_s.arg(kNoteUpdatedOrder);
            const QString cursorTime = noteCursorTime(after->updatedAt);
            arguments.insert(arguments.end(), {cursorTime, cursorTime, after->id});
        }
        arguments.push_back(limit + 1);
        const std::vector<SqlRow> rows = db.query(u"SELECT %1 FROM note_documents d WHERE %2 "
                                                  "ORDER BY %3 DESC, d.id DESC LIMIT ?"_s.arg(
                                                      columns, conditions.join(u" AND "_s), kNoteUpdatedOrder),
                                                  arguments);
        NoteListPage page;
        for (const SqlRow &row : rows) {
            // Stops before the extra row, so no excerpt is made for it.
            if (qint64(page.items.size()) == limit)
                break;
            SqlRow withExcerpt = row;
            if (searching)
                withExcerpt.set(u"search_excerpt"_s,
                                noteSearchExcerpt(row.optionalText(u"search_match_block_json"_s), folded));
            page.items.push_back(NoteSummary::fromDatabaseMap(withExcerpt));
        }
        // The limit is at least 1, so a page with a row left over has a last item to take the
        // cursor from.
        if (qint64(rows.size()) > limit)
            page.nextCursor = page.items.back().cursor();
        return page;
    });
}

} // namespace orvel
