/*
 * Lists, previews and copies local drafts and revisions whose creator idea no longer exists in the
 * database. page() hands out items that carry their context and a digest of the source row; read()
 * and createCopy() go through _read, which checks both again before decoding. The context ties a
 * result to one database object, restore generation, recovery scope and account, so a list opened
 * before a restore or an account change is refused. Listing and reading leave the source rows
 * unchanged, and each public call runs inside inExclusiveTransaction.
 */
#include "data/repositories/sqlite_creator_orphan_recovery.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"
#include "data/repositories/exclusive_transaction.h"
#include "data/repositories/sqlite_creator_document_recovery.h"
#include "data/repositories/stored_row_json.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Items per page. The query asks for one row more to learn whether another page follows.
constexpr qint64 kPageSize = 20;
// Must match the source_kind literal in the listing query, since page() compares against it to
// tell drafts from revisions.
const QString kDraft = u"draft"_s;
const QString kRevision = u"revision"_s;

// Rows of `h` that belong to creator documents of this database scope whose idea is gone.
const QString kOrphaned = u"h.owner_kind = 'creator' AND h.database_scope = ? AND NOT EXISTS "
                          "(SELECT 1 FROM creator_content_ideas AS i WHERE i.sync_id = h.owner_sync_id)"_s;
// Keeps drafts that hold text newer than the last save: draft 6 with save 5 is listed, draft 5
// with save 5 is not.
const QString kUnsaved = u" AND h.draft_json IS NOT NULL AND h.draft_sequence > h.saved_sequence"_s;

// The full source row, with everything needed to verify it.
SqlRow sourceRow(SqlConnection &db, const CreatorOrphanRecoveryContext &context, const QString &sourceId, bool isDraft)
{
    // Repeats the orphan condition for a single row, so a source whose idea has come back since
    // the listing is no longer found. In both variants the id placeholder precedes the scope
    // placeholder, which lets them share one argument list. A revision keeps its text in a
    // separate blob table, joined through the hash.
    const auto rows = db.query(isDraft ? u"SELECT h.* FROM local_document_drafts AS h WHERE h.session_id = ? AND "_s
                                             + kOrphaned + kUnsaved + u" LIMIT 1"_s
                                       : u"SELECT h.*, b.snapshot_json AS snapshot_json FROM local_document_revisions AS h "
                                         "JOIN local_document_snapshot_blobs AS b ON b.hash = h.snapshot_hash "
                                         "WHERE h.id = ? AND "_s
                                             + kOrphaned + u" LIMIT 1"_s,
                               {sourceId, context.scopeId});
    if (rows.size() != 1)
        throw StateError(u"Kaynak bulunamadı veya belge yeniden mevcut. Listeyi yenileyin."_s);
    return rows.front();
}

bool isNonEmptyText(const SqlValue &value)
{
    return value.isText() && !value.toText().isEmpty();
}

bool parsesAsInstant(const SqlValue &value)
{
    return value.isText() && Instant::tryParse(value.toText()).has_value();
}

// Reports unusable content as FormatError, which page() relies on to list the row as unreadable
// instead of failing.
DocumentRevisionSnapshot decodeSource(const SqlRow &row, bool isDraft)
{
    const SqlValue &changedAt = row.value(isDraft ? u"updated_at"_s : u"created_at"_s);
    // The identity and both timestamps are checked before the text is decoded, so a row with a
    // damaged origin is rejected even if its text is readable.
    if (!isNonEmptyText(row.value(isDraft ? u"session_id"_s : u"id"_s)) || !isNonEmptyText(row.value(u"owner_sync_id"_s))
        || !parsesAsInstant(row.value(u"owner_created_at"_s)) || !parsesAsInstant(changedAt))
        throw FormatError(u"Kurtarma kaydının kaynak kimliği doğrulanamadı."_s);
    const SqlValue &text = row.value(isDraft ? u"draft_json"_s : u"snapshot_json"_s);
    if (!text.isText())
        throw FormatError(u"Kurtarma kaydı okunamadı."_s);
    DocumentRevisionSnapshot snapshot = DocumentRevisionSnapshot::decode(text.toText());
    // A revision stores the fingerprint of its snapshot, and the decoded text must reproduce it.
    // Drafts skip this comparison.
    if (!isDraft && row.optionalText(u"fingerprint"_s) != snapshot.fingerprint())
        throw FormatError(u"Kurtarma kaydı doğrulanamadı."_s);
    return snapshot;
}

} // namespace

SqliteCreatorOrphanRecovery::SqliteCreatorOrphanRecovery(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

CreatorOrphanRecoveryContext SqliteCreatorOrphanRecovery::_context(SqlConnection &db, qint64 generation) const
{
    // A different generation means the database was restored after the caller noted its number, so
    // ids and cursors from before may point to other rows.
    if (_database.restoreGeneration() != generation)
        throw StateError(u"Veritabanı değişti. Kurtarmayı yeniden açın."_s);
    const auto metadata = db.query(u"SELECT account_id FROM sync_metadata WHERE id = 1"_s);
    const auto scopes = db.query(u"SELECT scope_id FROM local_document_recovery_scope WHERE id = 1"_s);
    if (metadata.size() != 1 || scopes.size() != 1 || !isNonEmptyText(scopes.front().value(u"scope_id"_s)))
        throw StateError(u"Yerel kurtarma kapsamı okunamadı."_s);
    // A missing account id becomes an empty string, so being without an account is a scope of its
    // own and signing in later counts as a change.
    return CreatorOrphanRecoveryContext{&_database, generation, scopes.front().text(u"scope_id"_s),
                                        metadata.front().optionalText(u"account_id"_s).value_or(QString())};
}

void SqliteCreatorOrphanRecovery::_checkContext(SqlConnection &db, const CreatorOrphanRecoveryContext &context) const
{
    // Passing the old generation lets _context throw if a restore has happened since; the
    // comparison below then covers the database object, the scope and the account.
    const CreatorOrphanRecoveryContext fresh = _context(db, context.generation);
    if (context.database != &_database || fresh.scopeId != context.scopeId || fresh.accountScope != context.accountScope)
        throw StateError(u"Veritabanı veya hesap değişti. Kurtarmayı yeniden açın."_s);
}

CreatorOrphanRecoveryPage SqliteCreatorOrphanRecovery::page(const std::optional<CreatorOrphanRecoveryPage> &previous)
{
    // Taken before the transaction starts, so that a restore happening while this call waits is
    // noticed by _context.
    const qint64 generation = _database.restoreGeneration();
    return inExclusiveTransaction(_database, [&](SqlConnection &db) {
        CreatorOrphanRecoveryPage page;
        page.context = _context(db, generation);
        if (previous)
            _checkContext(db, previous->context);
        const std::optional<CreatorOrphanRecoveryCursor> after = previous ? previous->cursor : std::nullopt;
        // The scope id appears twice because each half of the UNION has its own placeholder. The
        // order of the arguments must follow the order of the placeholders in the text below.
        std::vector<SqlValue> args{page.context.scopeId, page.context.scopeId};
        if (after)
            args.insert(args.end(), {after->changedAt, after->changedAt, after->sourceKind, after->changedAt,
                                     after->sourceKind, after->sourceCursor});
        args.push_back(kPageSize + 1);
        // Continues from the last row's position instead of using an offset, so rows added or
        // removed earlier in the list do not shift the next page. The WHERE clause mirrors the
        // sort order. At equal times revisions come before drafts, since 'revision' sorts above
        // 'draft', and the rowid settles ties within one kind.
        const auto rows = db.query(
            u"SELECT * FROM (SELECT 'revision' AS source_kind, h.id AS source_id, h.rowid AS source_cursor, "
            "h.created_at AS changed_at FROM local_document_revisions AS h WHERE "_s
                + kOrphaned
                + u" UNION ALL SELECT 'draft' AS source_kind, h.session_id AS source_id, h.rowid AS source_cursor, "
                  "h.updated_at AS changed_at FROM local_document_drafts AS h WHERE "_s
                + kOrphaned + kUnsaved + u")"_s
                + (after ? u" WHERE changed_at < ? OR (changed_at = ? AND source_kind < ?) "
                           "OR (changed_at = ? AND source_kind = ? AND source_cursor < ?)"_s
                         : QString())
                + u" ORDER BY changed_at DESC, source_kind DESC, source_cursor DESC LIMIT ?"_s,
            args);
        // With 21 rows fetched there is another page and the last row is left for it; with 20 or
        // fewer this is the end.
        page.hasMore = qint64(rows.size()) > kPageSize;
        // Starts from the previous position, so a page without rows keeps the cursor it was given.
        page.cursor = after;
        for (qsizetype index = 0; index < qsizetype(rows.size()) && index < kPageSize; ++index) {
            const SqlRow &listed = rows[std::size_t(index)];
            const bool isDraft = listed.text(u"source_kind"_s) == kDraft;
            const QString sourceId = listed.text(u"source_id"_s);
            const SqlRow row = sourceRow(db, page.context, sourceId, isDraft);
            QString title = u"Okunamayan yerel kurtarma kaydı"_s;
            bool readable = false;
            try {
                // If decoding throws, the assignment does not take place and the placeholder title
                // above remains.
                title = decodeSource(row, isDraft).title();
                if (title.trimmed().isEmpty())
                    title = u"Adsız belge"_s;
                readable = true;
            } catch (const FormatError &) {
                // Listed as unreadable: it can be seen but not previewed or copied.
            }
            // The fingerprint here is a digest of the whole source row, not the snapshot
            // fingerprint stored with a revision, so a change in any column it covers shows up
            // when the item is read.
            page.items.push_back(CreatorOrphanRecoveryItem{
                .key = (isDraft ? kDraft : kRevision) + u':' + sourceId,
                .title = title,
                .changedAt = Instant::tryParse(listed.optionalText(u"changed_at"_s).value_or(QString())),
                .isDraft = isDraft,
                .draftSequence = isDraft ? row.optionalInteger(u"draft_sequence"_s) : std::nullopt,
                .readable = readable,
                .context = page.context,
                .sourceId = sourceId,
                .fingerprint = storedJsonDigest(storedRowJson(row)),
            });
            // Overwritten for each listed row, so it ends on the last one shown and not on the
            // extra row.
            page.cursor = CreatorOrphanRecoveryCursor{listed.text(u"source_kind"_s), sourceId,
                                                      listed.integer(u"source_cursor"_s),
                                                      listed.text(u"changed_at"_s)};
        }
        return page;
    });
}

void SqliteCreatorOrphanRecovery::verifyPage(const CreatorOrphanRecoveryPage &page)
{
    // Checks the context alone; whether the single rows have changed is left to _read.
    inExclusiveTransaction(_database, [&](SqlConnection &db) { _checkContext(db, page.context); });
}

DocumentRevisionSnapshot SqliteCreatorOrphanRecovery::_read(SqlConnection &db, const CreatorOrphanRecoveryItem &item) const
{
    _checkContext(db, item.context);
    const SqlRow row = sourceRow(db, item.context, item.sourceId, item.isDraft);
    // Compared before decoding, so a row that was edited after the listing is reported as changed
    // and not as unreadable.
    if (storedJsonDigest(storedRowJson(row)) != item.fingerprint)
        throw StateError(u"Kurtarma kaydı değişti. Listeyi yeniden açın."_s);
    return decodeSource(row, item.isDraft);
}

DocumentRevisionSnapshot SqliteCreatorOrphanRecovery::read(const CreatorOrphanRecoveryItem &item)
{
    return inExclusiveTransaction(_database, [&](SqlConnection &db) { return _read(db, item); });
}

CreatorDocumentRecoveryResult SqliteCreatorOrphanRecovery::createCopy(const CreatorOrphanRecoveryItem &item,
                                                                      const DocumentRevisionSnapshot &previewed)
{
    return inExclusiveTransaction(_database, [&](SqlConnection &db) {
        const DocumentRevisionSnapshot stored = _read(db, item);
        // The stored text must still equal what the user previewed. Reading, comparing and copying
        // share one transaction, so the text that was compared is the text that gets copied.
        if (stored.encoded() != previewed.encoded())
            throw StateError(u"Seçilen kurtarma metni değişti. Yeniden inceleyin."_s);
        return SqliteCreatorDocumentRecovery(_database, _clock).createCopyInTransaction(db, stored);
    });
}

} // namespace orvel
