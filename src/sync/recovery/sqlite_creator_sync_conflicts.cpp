/*
 * Lists the recorded conflicts of the current scope, rebuilds a preview of both sides of one, and
 * copies a chosen side into a new document. Every listed item carries the database, restore
 * generation, scope, account and row hash it was read under, and reading it later checks them all,
 * so an item from a stale list is refused. Copying repeats that read inside its own transaction
 * and compares the result with what was previewed. Each public call runs in one exclusive
 * transaction.
 */
#include "sync/recovery/sqlite_creator_sync_conflicts.h"

#include "core/database/handle/app_database.h"
#include "core/database/schema/document_snapshot_blobs.h"
#include "sync/transport/sync_wire_records.h"
#include "core/errors/errors.h"
#include "core/utils/json.h"
#include "data/repositories/document_sync_conflict_values.h"
#include "data/repositories/exclusive_transaction.h"
#include "data/repositories/sqlite_creator_document_recovery.h"
#include "data/repositories/stored_row_json.h"
#include "domain/document/document_json.h"
#include "domain/document/document_sync_conflict_fingerprint.h"
#include "sync/recovery/creator_sync_conflict_projection.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qint64 kPageSize = 20;

// What an item is tied to: the recovery scope that filters the rows, and the account, which may be
// absent.
struct Scope {
    std::optional<QString> accountId;
    QString scopeId;
};

// Both tables must hold exactly one row with id 1, and the scope id must be non-empty text.
// Anything else throws, because conflicts cannot be attributed without a scope.
Scope readScope(SqlConnection &db)
{
    const auto scopes = db.query(u"SELECT scope_id FROM local_document_recovery_scope WHERE id = 1"_s);
    const auto metadata = db.query(u"SELECT account_id FROM sync_metadata WHERE id = 1"_s);
    if (scopes.size() != 1 || !scopes.front().value(u"scope_id"_s).isText()
        || scopes.front().value(u"scope_id"_s).toText().isEmpty() || metadata.size() != 1)
        throw StateError(u"Yerel kurtarma kapsamı okunamadı."_s);
    return Scope{metadata.front().optionalText(u"account_id"_s), scopes.front().text(u"scope_id"_s)};
}

// SHA-256 of the JSON array of the listed row's id, title, created_at, record_key and fingerprint.
QString rowHash(const SqlRow &row)
{
    // The column order is part of the hash. The listing and the later read both hash through here,
    // so their queries must both supply these five columns.
    Json values = Json::array();
    for (const QString &column : {u"id"_s, u"title"_s, u"created_at"_s, u"record_key"_s, u"fingerprint"_s})
        values.push_back(storedValueJson(row.value(column)));
    return storedJsonDigest(values);
}

const QString kUnpreviewable = u"Gelen değişiklik bu sürümde güvenle önizlenemiyor. Ham kayıt korunuyor; varsa yerel "
                               u"belgeyi ayrı kopyalayabilirsiniz."_s;

} // namespace

SqliteCreatorSyncConflicts::SqliteCreatorSyncConflicts(AppDatabase &database, Clock clock)
    : _database(database), _clock(std::move(clock))
{
}

// Returns conflicts from the highest id down. beforeId is exclusive: pass the previous page's
// nextBeforeId to continue, or nothing for the first page.
CreatorStoredSyncConflictPage SqliteCreatorSyncConflicts::page(std::optional<qint64> beforeId)
{
    if (beforeId && *beforeId <= 0)
        throw ArgumentError(u"Geçersiz geçmiş sayfası."_s, u"beforeId"_s);
    return inExclusiveTransaction(_database, [&](SqlConnection &db) {
        const Scope scope = readScope(db);
        // The arguments must follow the order of the placeholders: scope, then the optional id
        // bound, then the limit.
        std::vector<SqlValue> args{scope.scopeId};
        if (beforeId)
            args.push_back(*beforeId);
        // One row more than a page shows whether another page follows. With 21 rows found, 20 are
        // listed and nextBeforeId is the 20th id, so the 21st opens the next page; with exactly 20
        // there is no next page.
        args.push_back(kPageSize + 1);
        const auto rows = db.query(u"SELECT id, title, created_at, record_key, fingerprint "
                                   "FROM local_document_sync_conflicts WHERE database_scope = ?"_s
                                       + (beforeId ? u" AND id < ?"_s : QString()) + u" ORDER BY id DESC LIMIT ?"_s,
                                   args);
        CreatorStoredSyncConflictPage page;
        for (const SqlRow &row : rows) {
            if (qint64(page.items.size()) == kPageSize)
                break;
            // A row with a damaged title or date is still listed, so it stays visible, but without
            // a readable date it cannot be opened.
            const SqlValue &title = row.value(u"title"_s);
            const SqlValue &created = row.value(u"created_at"_s);
            page.items.push_back(CreatorStoredSyncConflictItem{
                .id = row.integer(u"id"_s),
                .title = title.isText() ? title.toText() : u"Okunamayan kayıt"_s,
                .createdAt = created.isText() ? Instant::tryParse(created.toText()) : std::nullopt,
                .database = &_database,
                .generation = _database.restoreGeneration(),
                .scopeId = scope.scopeId,
                .accountId = scope.accountId,
                .rowHash = rowHash(row),
            });
        }
        if (qint64(rows.size()) > kPageSize)
            page.nextBeforeId = page.items.back().id;
        return page;
    });
}

CreatorStoredSyncConflictPreview SqliteCreatorSyncConflicts::read(const CreatorStoredSyncConflictItem &item)
{
    return inExclusiveTransaction(_database, [&](SqlConnection &db) { return _read(db, item); });
}

// Runs inside the caller's transaction, so that a copy can check and write without a gap. The item
// is checked against the current scope first, then against the stored row, and only then is any
// content decoded.
CreatorStoredSyncConflictPreview SqliteCreatorSyncConflicts::_read(SqlConnection &db,
                                                                   const CreatorStoredSyncConflictItem &item)
{
    const Scope scope = readScope(db);
    // The database is compared by address, so an item is valid only for the same open database
    // object, in the same restore generation, scope and account.
    if (item.database != &_database || item.generation != _database.restoreGeneration()
        || item.scopeId != scope.scopeId || item.accountId != scope.accountId)
        throw StateError(u"Veritabanı veya hesap değişti. Geçmişi yeniden açın."_s);
    const auto rows = readDocumentSyncConflictRows(db, u"c.id = ? AND c.database_scope = ?"_s, {item.id, scope.scopeId});
    // The hash shows that the listed columns are unchanged since the page was read. It does not
    // cover the snapshot or the remote change.
    if (rows.size() != 1 || rowHash(rows.front()) != item.rowHash || !item.createdAt)
        throw StateError(u"Geçmiş kaydı değişti veya okunamıyor. Listeyi yenileyin."_s);
    const SqlRow &row = rows.front();
    const std::optional<QString> fingerprint = row.optionalText(u"fingerprint"_s);
    // The fingerprint is computed again from the row's values and must match both the stored
    // fingerprint and the record key, which ties the content to the hash checked above.
    if (fingerprint != documentSyncConflictFingerprint(documentSyncConflictValues(row))
        || row.optionalText(u"record_key"_s) != fingerprint)
        throw StateError(u"Çakışma kaydı doğrulanamadı."_s);

    // No stored local text is a valid state and leaves this empty. Text that is present but cannot
    // be decoded throws, since the local side is what the fallback below relies on.
    std::optional<DocumentRevisionSnapshot> local;
    if (const std::optional<QString> text = row.optionalText(u"local_snapshot_json"_s)) {
        try {
            local = DocumentRevisionSnapshot::decode(*text);
        } catch (const std::exception &) {
            throw StateError(u"Çakışma metni okunamadı. Kaynak kayıt değiştirilmedi."_s);
        }
    }
    // Parsing, decoding and projecting share one handler: a failure in any of them costs only the
    // remote side and its notice, not the whole preview.
    try {
        const SyncChange change = syncChangeFromJson(parseJson(row.text(u"remote_change_json"_s)));
        CreatorSyncConflictProjection projection = creatorSyncConflictProjection(change, local);
        return CreatorStoredSyncConflictPreview{local, std::move(projection.snapshot), std::move(projection.notice)};
    } catch (const std::exception &) {
        // A change this version cannot project stays stored as it came; the local side is still there.
        return CreatorStoredSyncConflictPreview{local, std::nullopt, kUnpreviewable};
    }
}

// Copies the remote side when remoteSide is true, else the local one. The caller passes the
// snapshot the user saw, and it serves only for comparison: what is written comes from the fresh
// read.
CreatorDocumentRecoveryResult SqliteCreatorSyncConflicts::createCopy(bool remoteSide,
                                                                     const CreatorStoredSyncConflictItem &item,
                                                                     const DocumentRevisionSnapshot &previewed)
{
    return inExclusiveTransaction(_database, [&](SqlConnection &db) {
        const CreatorStoredSyncConflictPreview preview = _read(db, item);
        const std::optional<DocumentRevisionSnapshot> &side = remoteSide ? preview.remote : preview.local;
        // A side may be missing, as the remote side of a delete is, and then there is nothing to
        // copy. Comparing the encoded forms catches a projection that no longer equals the
        // preview.
        if (!side || side->encoded() != previewed.encoded())
            throw StateError(u"Kopya önizlemesi değişti. Kaydı yeniden açın."_s);
        // The exclusive transaction is already open, so the copy joins it through db.
        return SqliteCreatorDocumentRecovery(_database, _clock).createCopyInTransaction(db, *side);
    });
}

} // namespace orvel
