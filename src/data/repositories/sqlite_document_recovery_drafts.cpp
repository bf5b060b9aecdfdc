/*
 * Keeps one row per editing session with a base, the latest draft text and two counters,
 * `draft_sequence` for the newest draft and `saved_sequence` for the newest one known to be saved.
 * Writing a draft raises the first; acknowledging a save raises the second and clears the text
 * once it has caught up. Settling a restored draft closes it the same way. A draft is offered for
 * recovery only while the first counter is ahead and the text is still there.
 */
#include "data/repositories/sqlite_document_recovery_store.h"

#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Drafts are looked up by session id alone, so the row's owner has to be compared in full before
// the row is used or changed.
void checkRowOwner(const SqlRow &row, const DocumentRecoveryOwner &owner)
{
    if (row.optionalText(u"owner_kind"_s) != u"creator"_s || row.optionalText(u"owner_sync_id"_s) != owner.syncId
        || row.optionalText(u"owner_created_at"_s) != owner.createdAt
        || row.optionalText(u"account_scope"_s) != owner.accountScope
        || row.optionalText(u"database_scope"_s) != owner.databaseScope)
        throw StateError(u"Taslak oturumu farklı belgeye ait."_s);
}

// Leaves the owner out of the query on purpose: a row of another owner must be found and refused
// by `checkRowOwner`, not taken for a missing one and followed by an insert.
std::optional<SqlRow> draftRow(SqlConnection &db, const QString &sessionId)
{
    auto rows = db.query(u"SELECT * FROM local_document_drafts WHERE session_id = ? LIMIT 1"_s, {sessionId});
    return rows.empty() ? std::nullopt : std::optional<SqlRow>(std::move(rows.front()));
}

DocumentDraftSummary draftSummary(const SqlRow &row)
{
    row.integer(u"saved_sequence"_s); // must be an integer, though the summary does not keep it
    return DocumentDraftSummary{row.text(u"session_id"_s), row.integer(u"draft_sequence"_s),
                                Instant::parse(row.text(u"updated_at"_s))};
}

} // namespace

// Returns a receipt when this draft is the one on disk, and nullopt when it comes too late. With
// draft_sequence 5 and saved_sequence 3, sequence 6 is written, 5 with the same text gets its
// receipt without a write, 5 with other text throws, and 4 gives nullopt.
std::optional<DocumentDraftReceipt> SqliteDocumentRecoveryStore::writeDraft(const DocumentDraftSession &session,
                                                                            qint64 sequence,
                                                                            const DocumentRevisionSnapshot &draft)
{
    // Sequences start at 1 because a new row's saved_sequence of 0 means that nothing has been
    // saved.
    if (sequence < 1)
        throw ArgumentError(u"Invalid draft sequence."_s, u"sequence"_s, QString::number(sequence));
    const QString text = draft.encoded();
    return inSessionTransaction(session, [&](SqlConnection &db) -> std::optional<DocumentDraftReceipt> {
        const DocumentDraftReceipt receipt{session.sessionId(), sequence, draft};
        const std::optional<SqlRow> row = draftRow(db, session.sessionId());
        if (!row) {
            // Read once so that both timestamps of a new row are equal.
            const QString now = nowText();
            SqlRow inserted = session.owner().values();
            inserted.set(u"session_id"_s, session.sessionId());
            inserted.set(u"base_json"_s, session.base().encoded());
            inserted.set(u"draft_json"_s, text);
            inserted.set(u"draft_sequence"_s, sequence);
            inserted.set(u"saved_sequence"_s, 0);
            inserted.set(u"created_at"_s, now);
            inserted.set(u"updated_at"_s, now);
            db.insert(u"local_document_drafts"_s, inserted);
            return receipt;
        }
        checkRowOwner(*row, session.owner());
        const qint64 stored = row->integer(u"draft_sequence"_s);
        // The second condition matters when both counters equal `sequence`: the acknowledged
        // draft's text is NULL by then, and the comparison below would throw for a harmless
        // repeat.
        if (sequence < stored || row->integer(u"saved_sequence"_s) >= sequence)
            return std::nullopt;
        if (sequence == stored) {
            if (row->optionalText(u"draft_json"_s) != text)
                throw StateError(u"Aynı taslak sırasına farklı içerik yazılamaz."_s);
            return receipt;
        }
        // The base is left as it is; it moves only when a save is acknowledged or a restored draft
        // is settled.
        db.execute(u"UPDATE local_document_drafts SET draft_json = ?, draft_sequence = ?, updated_at = ? "
                   "WHERE session_id = ?"_s,
                   {text, sequence, nowText(), session.sessionId()});
        return receipt;
    });
}

// Returns true only when the row was changed. A missing row, or a save already covered by an equal
// or later acknowledgement, gives false, so repeating a call does no harm.
bool SqliteDocumentRecoveryStore::acknowledgeSaved(const DocumentDraftSession &session,
                                                   const DocumentDraftReceipt &receipt,
                                                   const DocumentRevisionSnapshot &saved)
{
    if (receipt.sessionId != session.sessionId() || !receipt.snapshot.matchesPersistedResult(saved))
        throw StateError(u"Kayıt yanıtı diske alınan taslakla eşleşmiyor."_s);
    return inSessionTransaction(session, [&](SqlConnection &db) {
        const std::optional<SqlRow> row = draftRow(db, session.sessionId());
        if (!row)
            return false;
        checkRowOwner(*row, session.owner());
        if (row->integer(u"saved_sequence"_s) >= receipt.draftSequence)
            return false;
        // With a receipt for 5 and a stored draft 7, saved_sequence becomes 5 and the text of 7 is
        // kept, still recoverable since 7 > 5. With a stored draft 5 the text is cleared. A stored
        // draft 4 throws, as saved_sequence would overtake draft_sequence.
        const qint64 drafted = row->integer(u"draft_sequence"_s);
        if (drafted < receipt.draftSequence)
            throw StateError(u"Diske alınmamış taslak kaydedildi olarak işaretlenemez."_s);
        // A newer draft written meanwhile stays recoverable.
        db.execute(u"UPDATE local_document_drafts SET base_json = ?, saved_sequence = ?, "
                   "draft_json = CASE WHEN draft_sequence = ? THEN NULL ELSE draft_json END, updated_at = ? "
                   "WHERE session_id = ?"_s,
                   {saved.encoded(), receipt.draftSequence, receipt.draftSequence, nowText(), session.sessionId()});
        return true;
    });
}

// Runs in the caller's transaction and needs a reference that carries a `draftSequence`, which is
// read without a check.
void SqliteDocumentRecoveryStore::settleRestoredDraftInTransaction(SqlConnection &transaction,
                                                                   const DocumentDraftSession &session,
                                                                   const DocumentRecoveryReference &reference,
                                                                   const DocumentRevisionSnapshot &restored)
{
    _checkSession(transaction, session);
    // The order must follow the placeholders: three values for SET, the owner's values for the
    // filter, then the session id and the sequence.
    std::vector<SqlValue> args{restored.encoded(), *reference.draftSequence, nowText()};
    for (SqlValue &value : session.owner().args())
        args.push_back(std::move(value));
    // The session that wrote the draft, which need not be the one doing the restoring.
    args.push_back(reference.id);
    // Ties the update to the draft that was restored. If that session has written a newer one, no
    // row matches and the newer draft stays.
    args.push_back(*reference.draftSequence);
    transaction.execute(u"UPDATE local_document_drafts SET base_json = ?, saved_sequence = ?, draft_json = NULL, "
                        "updated_at = ? WHERE "_s
                            + DocumentRecoveryOwner::filter() + u" AND session_id = ? AND draft_sequence = ?"_s,
                        args);
}

// Lists the newest first, with the session id settling equal times so that the order is stable.
std::vector<DocumentDraftSummary> SqliteDocumentRecoveryStore::recoverableDrafts(qint64 ideaId)
{
    return _readOnly([&](SqlConnection &db) {
        const DocumentRecoveryOwner owner = readOwner(db, ideaId);
        std::vector<DocumentDraftSummary> drafts;
        for (const SqlRow &row :
             db.query(u"SELECT session_id, draft_sequence, saved_sequence, updated_at FROM local_document_drafts WHERE "_s
                          + DocumentRecoveryOwner::filter()
                          + u" AND draft_sequence > saved_sequence AND draft_json IS NOT NULL "
                            "ORDER BY updated_at DESC, session_id"_s,
                      owner.args()))
            drafts.push_back(draftSummary(row));
        return drafts;
    });
}

// Applies the same conditions as `recoverableDrafts`, so a draft saved after it was listed gives
// nullopt, as does a session of another owner.
std::optional<DocumentRecoveryDraft> SqliteDocumentRecoveryStore::readDraft(qint64 ideaId, const QString &sessionId)
{
    return _readOnly([&](SqlConnection &db) -> std::optional<DocumentRecoveryDraft> {
        const DocumentRecoveryOwner owner = readOwner(db, ideaId);
        std::vector<SqlValue> args = owner.args();
        args.push_back(sessionId);
        const auto rows = db.query(u"SELECT * FROM local_document_drafts WHERE "_s + DocumentRecoveryOwner::filter()
                                       + u" AND session_id = ? AND draft_sequence > saved_sequence "
                                         "AND draft_json IS NOT NULL LIMIT 1"_s,
                                   args);
        if (rows.empty())
            return std::nullopt;
        DocumentRevisionSnapshot::decode(rows.front().text(u"base_json"_s)); // proves the base readable
        return DocumentRecoveryDraft{draftSummary(rows.front()),
                                     DocumentRevisionSnapshot::decode(rows.front().text(u"draft_json"_s))};
    });
}

} // namespace orvel
