/*
 * Keeps a history of document snapshots per owner, with each revision row pointing by hash to its
 * text in a separate blob table. Taking a checkpoint adds a revision unless the newest one already
 * holds the same content. Reading one checks the text against its hash and the decoded snapshot
 * against the stored fingerprint. For a restore, the chosen revision or draft is read again inside
 * the caller's transaction and must still equal what was previewed.
 */
#include "data/repositories/sqlite_document_recovery_store.h"

#include "core/database/schema/document_snapshot_blobs.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The owner's revision `id` with its blob's text as `snapshot_json`, the blob checked
// against its hash.
std::optional<SqlRow> revisionRow(SqlConnection &db, const DocumentRecoveryOwner &owner, const QString &id)
{
    std::vector<SqlValue> args = owner.args();
    args.push_back(id);
    // The LEFT JOIN keeps a revision whose blob is gone. Its text is then NULL and fails the check
    // below, so damage is reported as such and not mistaken for a revision that does not exist.
    auto rows = db.query(u"SELECT r.*, b.snapshot_json AS snapshot_json FROM local_document_revisions AS r "
                         "LEFT JOIN local_document_snapshot_blobs AS b ON b.hash = r.snapshot_hash WHERE "_s
                             + DocumentRecoveryOwner::filter(u"r."_s)
                             + u" AND r.id = ? LIMIT 1"_s,
                         args);
    if (rows.empty())
        return std::nullopt;
    const SqlValue &json = rows.front().value(u"snapshot_json"_s);
    const SqlValue &hash = rows.front().value(u"snapshot_hash"_s);
    if (!json.isText() || !hash.isText() || documentSnapshotHash(json.toText()) != hash.toText())
        throw FormatError(u"Belge sürümünün kurtarma blobu doğrulanamadı."_s);
    return std::move(rows.front());
}

} // namespace

QString SqliteDocumentRecoveryStore::checkpoint(const DocumentDraftSession &session,
                                                const DocumentRevisionSnapshot &snapshot)
{
    return _write([&](SqlConnection &db) { return checkpointInTransaction(db, session, snapshot); });
}

QString SqliteDocumentRecoveryStore::checkpointInTransaction(SqlConnection &transaction,
                                                             const DocumentDraftSession &session,
                                                             const DocumentRevisionSnapshot &snapshot,
                                                             DocumentRevisionReason reason)
{
    // The session is checked first, since everything after it relies on the session's owner alone.
    _checkSession(transaction, session);
    return checkpointForOwner(transaction, session.owner(), snapshot, reason);
}

// Returns the id of the newest revision when its content is the same, otherwise that of a new one.
// Only the newest is compared, so the contents A, B, A make three revisions. When an id is reused,
// `reason` is not recorded.
QString SqliteDocumentRecoveryStore::checkpointForOwner(SqlConnection &transaction, const DocumentRecoveryOwner &owner,
                                                        const DocumentRevisionSnapshot &snapshot,
                                                        DocumentRevisionReason reason)
{
    const QString &text = snapshot.encoded();
    const QString hash = documentSnapshotHash(text);
    const auto latest = transaction.query(u"SELECT id, fingerprint, snapshot_hash FROM local_document_revisions WHERE "_s
                                              + DocumentRecoveryOwner::filter() + u" ORDER BY rowid DESC LIMIT 1"_s,
                                          owner.args());
    if (!latest.empty() && latest.front().optionalText(u"fingerprint"_s) == snapshot.fingerprint()
        && latest.front().optionalText(u"snapshot_hash"_s) == hash) {
        // Returning the old id tells the caller that this content can be recovered, so the blob
        // itself is compared first. A missing or different text stops the checkpoint with an
        // error.
        const auto blobs = transaction.query(
            u"SELECT snapshot_json FROM local_document_snapshot_blobs WHERE hash = ? LIMIT 1"_s, {hash});
        if (blobs.size() == 1 && blobs.front().optionalText(u"snapshot_json"_s) == text)
            return latest.front().text(u"id"_s);
        throw StateError(u"Belge sürümünün kurtarma blobu eksik veya bozuk; yeni kayıt durduruldu."_s);
    }
    const QString id = newId();
    // The blob is stored before the row that refers to it, and the row takes the hash this call
    // returns.
    const QString stored = storeDocumentSnapshotBlob(transaction, text);
    SqlRow row = owner.values();
    row.set(u"id"_s, id);
    row.set(u"reason"_s, toCode(reason));
    row.set(u"snapshot_hash"_s, stored);
    row.set(u"fingerprint"_s, snapshot.fingerprint());
    row.set(u"created_at"_s, nowText());
    transaction.insert(u"local_document_revisions"_s, row);
    return id;
}

// Pages from newest to oldest. With rowids 9, 7, 4, 2 and a page size of 2, the first call gives 9
// and 7, and passing 7 as `beforeRowid` gives 4 and 2. Paging by rowid, not by time, keeps
// revisions with equal times from being skipped or repeated.
std::vector<DocumentRevisionSummary> SqliteDocumentRecoveryStore::revisions(qint64 ideaId,
                                                                            std::optional<qint64> beforeRowid,
                                                                            qint64 pageSize)
{
    if (beforeRowid && *beforeRowid <= 0)
        throw ArgumentError(u"Geçersiz sürüm sayfalaması."_s, u"beforeRowid"_s);
    return _readOnly([&](SqlConnection &db) {
        const DocumentRecoveryOwner owner = readOwner(db, ideaId);
        // The optional rowid goes between the owner's values and the limit, matching the condition
        // that is added to the SQL only when it is given.
        std::vector<SqlValue> args = owner.args();
        if (beforeRowid)
            args.push_back(*beforeRowid);
        args.push_back(pageSize);
        std::vector<DocumentRevisionSummary> page;
        for (const SqlRow &row : db.query(u"SELECT rowid AS row_id, id, reason, created_at FROM local_document_revisions "
                                          "WHERE "_s + DocumentRecoveryOwner::filter()
                                              + (beforeRowid ? u" AND rowid < ?"_s : QString())
                                              + u" ORDER BY rowid DESC LIMIT ?"_s,
                                          args)) {
            // A code that maps to no reason fails the whole page; the row is not skipped.
            const std::optional<DocumentRevisionReason> reason = fromCode<DocumentRevisionReason>(row.text(u"reason"_s));
            if (!reason)
                throw ArgumentError(u"Unknown revision reason."_s, u"reason"_s, row.text(u"reason"_s));
            page.push_back(DocumentRevisionSummary{row.text(u"id"_s), row.integer(u"row_id"_s), *reason,
                                                   Instant::parse(row.text(u"created_at"_s))});
        }
        return page;
    });
}

// Gives nullopt only when the owner has no revision with this id; a damaged one throws.
std::optional<DocumentRevisionSnapshot> SqliteDocumentRecoveryStore::readRevision(qint64 ideaId,
                                                                                 const QString &revisionId)
{
    return _readOnly([&](SqlConnection &db) -> std::optional<DocumentRevisionSnapshot> {
        const std::optional<SqlRow> row = revisionRow(db, readOwner(db, ideaId), revisionId);
        if (!row)
            return std::nullopt;
        DocumentRevisionSnapshot snapshot = DocumentRevisionSnapshot::decode(row->text(u"snapshot_json"_s));
        // `revisionRow` has matched the text to its hash; this also ties the decoded snapshot to
        // the fingerprint kept in the revision row.
        if (snapshot.fingerprint() != row->optionalText(u"fingerprint"_s))
            throw FormatError(u"Belge sürümünün bütünlük kontrolü başarısız."_s);
        return snapshot;
    });
}

// `reference.id` is a session id for a draft and a revision id otherwise, and a draft reference
// must carry its `draftSequence`. Any difference from what the user selected throws, so the
// returned snapshot is the one that was previewed.
DocumentRevisionSnapshot SqliteDocumentRecoveryStore::readSelectedInTransaction(
    SqlConnection &transaction, const DocumentDraftSession &session, const DocumentRecoveryReference &reference,
    const DocumentRevisionSnapshot &previewed)
{
    _checkSession(transaction, session);
    const DocumentRecoveryOwner &owner = session.owner();
    std::optional<SqlRow> row;
    // The query does not ask for the sequence, so a draft that has moved on is still found and
    // reported below as changed, not as gone.
    if (reference.isDraft()) {
        std::vector<SqlValue> args = owner.args();
        args.push_back(reference.id);
        auto rows = transaction.query(u"SELECT * FROM local_document_drafts WHERE "_s + DocumentRecoveryOwner::filter()
                                          + u" AND session_id = ? LIMIT 1"_s,
                                      args);
        if (!rows.empty())
            row = std::move(rows.front());
    } else {
        row = revisionRow(transaction, owner, reference.id);
    }
    if (!row)
        throw StateError(u"Seçili kurtarma kaydı artık yok. Yeniden açın."_s);
    // For a reference to draft 4 this refuses a row now at 5, one whose text has been cleared, and
    // one with saved_sequence 4 or higher.
    if (reference.isDraft()
        && (row->integer(u"draft_sequence"_s) != *reference.draftSequence || row->value(u"draft_json"_s).isNull()
            || row->integer(u"saved_sequence"_s) >= *reference.draftSequence))
        throw StateError(u"Seçili taslak değişti. Yeniden açın."_s);
    DocumentRevisionSnapshot stored =
        DocumentRevisionSnapshot::decode(row->text(reference.isDraft() ? u"draft_json"_s : u"snapshot_json"_s));
    // The fingerprint is compared for revisions only, since draft rows are written without one.
    if (stored.encoded() != previewed.encoded()
        || (!reference.isDraft() && row->optionalText(u"fingerprint"_s) != stored.fingerprint()))
        throw StateError(u"Kurtarma önizlemesi artık seçili kayıtla eşleşmiyor."_s);
    return stored;
}

} // namespace orvel
