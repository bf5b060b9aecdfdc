#include "sync/outbox/sqlite_sync_repository.h"

#include "core/database/sqlite/sqlite_error.h"
#include "core/utils/json.h"
#include "data/repositories/sql_id_chunks.h"
#include "sync/outbox/superseded_outbox_rows.h"

#include <sqlite3.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qint64 kReceiptDays = 30;
constexpr int kReceiptLimit = 5000;
constexpr qsizetype kErrorLimit = 2000;

QString storedError(const QString &error)
{
    return error.size() > kErrorLimit ? error.left(kErrorLimit) + u'…' : error;
}

std::vector<SqlValue> idsThenToken(const std::vector<SqlValue> &ids, const QString &token)
{
    std::vector<SqlValue> arguments = ids;
    arguments.emplace_back(token);
    return arguments;
}

// One receipt a row, written with one statement a slice of rows, under the digest the row was
// pushed with where its claim took one.
void writeReceipts(SqlConnection &transaction, const std::vector<SqlRow> &rows, const QString &requestId,
                   const QString &acknowledgedAt, const QHash<qint64, QString> &payloadDigests)
{
    forEachRowSlice(rows.size(), 7, [&](const QString &tuples, std::size_t first, std::size_t count) {
        std::vector<SqlValue> values;
        for (std::size_t i = first; i < first + count; ++i) {
            const SqlRow &row = rows[i];
            const auto taken = payloadDigests.constFind(row.integer(u"id"_s));
            QString digest;
            if (taken != payloadDigests.constEnd()) {
                digest = *taken;
            } else {
                const bool upsert = row.value(u"operation"_s) == SqlValue(u"upsert"_s);
                digest = canonicalJsonSha256(upsert ? parseJson(row.text(u"payload_json"_s)) : Json(nullptr));
            }
            values.insert(values.end(), {requestId, row.value(u"entity_type"_s), row.value(u"entity_key"_s),
                                         row.value(u"operation"_s), digest, row.value(u"changed_at"_s),
                                         acknowledgedAt});
        }
        transaction.execute(u"INSERT OR REPLACE INTO local_sync_ack_receipts (request_id, entity_type, entity_key, "
                            u"operation, payload_sha256, changed_at, acknowledged_at) VALUES "_s
                                + tuples,
                            values);
    });
}

// A failed row beside a newer row of its record has nothing left to send: the newer row carries
// the record as it is now. Kept, it would come due after the newer row had been sent and go out
// alone under its older change time, which the server ignores, and an ignored push costs a
// snapshot restore.
void retireIfSuperseded(SqlConnection &transaction, qint64 failedId)
{
    deleteSupersededOutboxRows(transaction, {failedId});
}

} // namespace

void SqliteSyncRepository::acknowledgeClaim(const QString &claimToken, const std::vector<qint64> &ids,
                                            const std::optional<QString> &sourceRequestId,
                                            const QHash<qint64, QString> &payloadDigests)
{
    if (ids.empty())
        return;
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        _acknowledgeIn(db, claimToken, ids, sourceRequestId, payloadDigests);
        transaction.commit();
    });
}

void SqliteSyncRepository::_acknowledgeIn(SqlConnection &transaction, const QString &claimToken,
                                          const std::vector<qint64> &ids,
                                          const std::optional<QString> &sourceRequestId,
                                          const QHash<qint64, QString> &payloadDigests) const
{
    if (ids.empty())
        return;
    const Instant now = _nowUtc();
    const QString acknowledgedAt = now.toIsoString();
    const QString requestId = sourceRequestId ? sourceRequestId->trimmed() : QString();
    forEachIdChunk(ids, [&](const QString &placeholders, const std::vector<SqlValue> &values) {
        const QString held = u"id IN ("_s + placeholders + u") AND state = 'in_flight' AND claim_token = ?"_s;
        if (requestId.isEmpty()) {
            transaction.execute(u"DELETE FROM sync_outbox WHERE "_s + held, idsThenToken(values, claimToken));
            return;
        }
        // The rows leave and hand back what their receipts keep in one statement; in id order,
        // so of two rows of one entity the later one's receipt stands, as it always has. A
        // payload comes back only for a slice with a row whose claim took no digest: a push's
        // rows all carry one, and their payloads are the largest part of what the rows hold.
        const bool digested = std::ranges::all_of(
            values, [&](const SqlValue &id) { return payloadDigests.contains(id.toInteger()); });
        std::vector<SqlRow> removed = transaction.query(
            u"DELETE FROM sync_outbox WHERE "_s + held + u" RETURNING id, entity_type, entity_key, operation, changed_at"_s
                + (digested ? QString() : u", payload_json"_s),
            idsThenToken(values, claimToken));
        std::ranges::sort(removed, {}, [](const SqlRow &row) { return row.integer(u"id"_s); });
        writeReceipts(transaction, removed, requestId, acknowledgedAt, payloadDigests);
    });
    transaction.execute(u"DELETE FROM local_sync_ack_receipts WHERE acknowledged_at < ?"_s,
                        {now.addSeconds(-kReceiptDays * 86400).toIsoString()});
    transaction.execute(u"DELETE FROM local_sync_ack_receipts WHERE rowid IN (SELECT rowid FROM local_sync_ack_receipts "
                        u"ORDER BY acknowledged_at DESC, request_id DESC LIMIT -1 OFFSET ?)"_s,
                        {kReceiptLimit});
}

bool SqliteSyncRepository::_failAttempt(SqlConnection &transaction, qint64 id, const QString &error,
                                        const QString &token, const Instant &now) const
{
    const std::vector<SqlRow> rows = transaction.query(
        u"SELECT attempt_count FROM sync_outbox WHERE id = ? AND state = 'in_flight' AND claim_token = ? LIMIT 1"_s,
        {id, token});
    if (rows.empty())
        return false;
    const int attempt = int(rows.front().optionalInteger(u"attempt_count"_s).value_or(0)) + 1;
    const SqlValue nextAttempt = attempt < kMaxAttempts
                                     ? SqlValue(now.addMicroseconds(retryDelay(attempt).count()).toIsoString())
                                     : SqlValue();
    transaction.execute(u"UPDATE sync_outbox SET state = CASE WHEN attempt_count + 1 >= 8 THEN 'dead_letter' "
                        u"ELSE 'failed' END, attempt_count = attempt_count + 1, last_error = ?, next_attempt_at = ?, "
                        u"claim_token = NULL, lease_until = NULL WHERE id = ? AND state = 'in_flight' "
                        u"AND claim_token = ?"_s,
                        {storedError(error), nextAttempt, id, token});
    retireIfSuperseded(transaction, id);
    return true;
}

void SqliteSyncRepository::markFailed(qint64 id, const QString &error, const QString &claimToken)
{
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        _failAttempt(db, id, error, claimToken, _nowUtc());
        transaction.commit();
    });
}

void SqliteSyncRepository::markFailedWithRetry(qint64 id, const QString &error, const QString &claimToken,
                                               const std::optional<Duration> &retryAfter)
{
    // Rate limiting counts no attempt, so it never leads to a dead letter.
    const Duration delay = retryDelay(1, retryAfter.value_or(std::chrono::seconds(30)));
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        db.execute(u"UPDATE sync_outbox SET state = 'failed', last_error = ?, next_attempt_at = ?, claim_token = NULL, "
                   u"lease_until = NULL WHERE id = ? AND state = 'in_flight' AND claim_token = ?"_s,
                   {storedError(error), _nowUtc().addMicroseconds(delay.count()).toIsoString(), id, claimToken});
        if (db.changes() > 0)
            retireIfSuperseded(db, id);
        transaction.commit();
    });
}

void SqliteSyncRepository::releaseClaim(const QString &claimToken, const std::vector<qint64> &ids)
{
    if (ids.empty())
        return;
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        // Row by row: a row whose entity has a newer queued change collides with the one
        // queued row per entity and stays in flight until recovery drops it; the others go.
        for (const qint64 id : ids) {
            try {
                db.execute(u"UPDATE sync_outbox SET state = CASE WHEN attempt_count > 0 THEN 'failed' ELSE 'pending' "
                           u"END, claim_token = NULL, lease_until = NULL, next_attempt_at = NULL "
                           u"WHERE id = ? AND state = 'in_flight' AND claim_token = ?"_s,
                           {id, claimToken});
            } catch (const SqliteError &error) {
                if (error.code() != SQLITE_CONSTRAINT)
                    throw;
            }
        }
        transaction.commit();
    });
}

void SqliteSyncRepository::resetInFlight()
{
    _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        _recoverExpiredClaims(db, _nowUtc());
        transaction.commit();
    });
}

void SqliteSyncRepository::retryDeadLetters()
{
    _exclusive([&](SqlConnection &db) {
        const ReleasedSyncEntities released = _released();
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        // Of a record's rows only the newest goes back to the queue: the one queued row a record
        // may have would refuse a second one, and with it the whole retry.
        std::vector<qint64> deadLetters;
        for (const SqlRow &row :
             db.query(u"SELECT id FROM sync_outbox WHERE state = 'dead_letter' AND "_s + released.where(),
                      released.whereArgs()))
            deadLetters.push_back(row.integer(u"id"_s));
        deleteSupersededOutboxRows(db, deadLetters);
        db.execute(u"UPDATE sync_outbox SET state = 'pending', attempt_count = 0, last_error = NULL, claim_token = NULL, "
                   u"lease_until = NULL, next_attempt_at = NULL WHERE state = 'dead_letter' AND "_s
                       + released.where(),
                   released.whereArgs());
        _refreshCapabilityStates(db);
        transaction.commit();
    });
}

void SqliteSyncRepository::releaseRetryBackoff()
{
    _exclusive([&](SqlConnection &db) {
        const ReleasedSyncEntities released = _released();
        db.execute(u"UPDATE sync_outbox SET next_attempt_at = NULL WHERE state = 'failed' "
                   u"AND next_attempt_at IS NOT NULL AND "_s + released.where(),
                   released.whereArgs());
    });
}

} // namespace orvel
