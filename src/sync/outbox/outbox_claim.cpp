#include "sync/outbox/sqlite_sync_repository.h"

#include "core/database/schema/schema_support.h"
#include "core/utils/json.h"
#include "core/utils/uuid.h"
#include "data/repositories/sql_id_chunks.h"
#include "sync/outbox/outbox_order.h"
#include "sync/outbox/outbox_payload_materializer.h"
#include "sync/outbox/superseded_outbox_rows.h"
#include "sync/sync_entity_registry.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Blocked upserts of these types become sendable once their local row exists; each needs the
// tables listed after it.
struct PromotedType {
    const char16_t *entityType;
    std::vector<const char16_t *> requiredTables;
};
const PromotedType kPromotedTypes[] = {
    {u"tasks", {u"tasks"}},
    {u"routines", {u"routines", u"routine_platforms"}},
    {u"time_entries", {u"tasks", u"time_entries"}},
    {u"routine_time_entries", {u"routine_time_entries"}},
    {u"platform_time_entries", {u"platform_time_entries"}},
};

// Whether an in-flight row whose lease ended has nothing left to push. Local changes made
// while it was leased queue rows beside it, and a later claim may lease those too: the newest
// row of the record sends its current state, and two rows of it in one push could never be
// accepted. A newer row may also be pushed and accepted before the lease ends: then the record
// an upsert would send can be gone, or the server holds a newer change of it already. Sending
// it again could only fail for good or undo that change.
bool lapsedClaimIsRetired(SqlConnection &transaction, const SqlRow &inFlight)
{
    const SqlValue &type = inFlight.value(u"entity_type"_s);
    const SqlValue &key = inFlight.value(u"entity_key"_s);
    if (!transaction
             .query(u"SELECT 1 FROM sync_outbox WHERE entity_type = ? AND entity_key = ? "
                    u"AND (state IN ('pending', 'blocked_local_only') OR id > ?) LIMIT 1"_s,
                    {type, key, inFlight.value(u"id"_s)})
             .empty())
        return true;
    // The registry's names are the only ones built into the statement.
    if (inFlight.value(u"operation"_s) == SqlValue(u"upsert"_s) && type.isText()
        && SyncPersistentTableRegistry::isCanonicalEntityType(type.toText()) && tableExists(transaction, type.toText())
        && transaction.query(u"SELECT 1 FROM "_s + type.toText() + u" WHERE sync_id = ? LIMIT 1"_s, {key}).empty())
        return true;
    const std::optional<Instant> changedAt = SyncOutboxEntry::parseOptionalTimestamp(inFlight.value(u"changed_at"_s));
    if (!changedAt)
        return false;
    for (const SqlRow &receipt : transaction.query(
             u"SELECT changed_at FROM local_sync_ack_receipts WHERE entity_type = ? AND entity_key = ?"_s, {type, key})) {
        const std::optional<Instant> acknowledged =
            SyncOutboxEntry::parseOptionalTimestamp(receipt.value(u"changed_at"_s));
        if (acknowledged && acknowledged->isAfter(*changedAt))
            return true;
    }
    return false;
}

// Leases the due rows and stores the payloads the claim built for them, with one statement a
// slice, so each row is written once: a row keeps its request id or takes a new one. The rows
// are updated in place to what the statement left in the file. A statement that fails takes the
// whole claim back with it, so "OR FAIL" spares SQLite a journal of every page the statement
// touches, kept only to undo the statement's own rows: the leased rows of a long queue lie on
// pages of their own, one in each index.
void leaseDueRows(SqlConnection &transaction, std::vector<MaterializedOutboxRow> &due, const QString &token,
                  const QString &leaseUntil)
{
    const auto hasRequestId = [](const MaterializedOutboxRow &materialized) {
        const std::optional<QString> stored = materialized.row.optionalText(u"request_id"_s);
        return stored && !stored->isEmpty();
    };
    const std::vector<QString> newIds = newUuidsV4(std::size_t(std::ranges::count_if(
        due, [&](const MaterializedOutboxRow &materialized) { return !hasRequestId(materialized); })));
    auto nextId = newIds.begin();
    for (MaterializedOutboxRow &materialized : due) {
        SqlRow &row = materialized.row;
        if (!hasRequestId(materialized))
            row.set(u"request_id"_s, *nextId++);
        row.set(u"state"_s, u"in_flight"_s);
        row.set(u"claim_token"_s, token);
        row.set(u"lease_until"_s, leaseUntil);
    }
    forEachRowSlice(due.size(), 3, [&](const QString &tuples, std::size_t first, std::size_t count) {
        std::vector<SqlValue> values{token, leaseUntil};
        for (std::size_t i = first; i < first + count; ++i) {
            const SqlRow &row = due[i].row;
            values.insert(values.end(), {row.value(u"id"_s), row.value(u"request_id"_s), row.value(u"payload_json"_s)});
        }
        transaction.execute(u"UPDATE OR FAIL sync_outbox SET state = 'in_flight', claim_token = ?, lease_until = ?, "
                            u"request_id = leased.column2, payload_json = leased.column3 FROM (VALUES "_s
                                + tuples
                                + u") AS leased WHERE sync_outbox.id = leased.column1 "
                                  u"AND sync_outbox.state IN ('pending', 'failed')"_s,
                            values);
    });
}

// Drops the rows that newer rows of their entities supersede, among the entities of the failed
// rows of `due`; whether any of `due` went. Two due rows of one entity are never both pending
// (an entity has one queued row at most), so one of them has failed before: the failed rows
// lead to every such pair, and a claim of fresh rows looks up nothing.
bool droppedSupersededDueRows(SqlConnection &transaction, const std::vector<SqlRow> &due)
{
    std::vector<qint64> failed;
    for (const SqlRow &row : due)
        if (row.value(u"state"_s) == SqlValue(u"failed"_s))
            failed.push_back(row.integer(u"id"_s));
    const QSet<qint64> dropped = deleteSupersededOutboxRows(transaction, failed);
    return std::ranges::any_of(due, [&](const SqlRow &row) { return dropped.contains(row.integer(u"id"_s)); });
}

} // namespace

SyncOutboxClaim SqliteSyncRepository::claim(int limit, Duration lease)
{
    QStringList faults;
    SyncOutboxClaim claimed = _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        SyncOutboxClaim result = _claimIn(db, limit, lease, faults);
        transaction.commit();
        return result;
    });
    _reportFaults(faults);
    return claimed;
}

SyncOutboxClaim SqliteSyncRepository::acknowledgeClaimThenClaim(const QString &claimToken,
                                                                const std::vector<qint64> &ids,
                                                                const QString &sourceRequestId,
                                                                const QHash<qint64, QString> &payloadDigests,
                                                                int limit, Duration lease)
{
    QStringList faults;
    SyncOutboxClaim claimed = _exclusive([&](SqlConnection &db) {
        SqlTransaction transaction(db, SqlTransactionMode::immediate);
        _acknowledgeIn(db, claimToken, ids, sourceRequestId, payloadDigests);
        SyncOutboxClaim result = _claimIn(db, limit, lease, faults);
        transaction.commit();
        // A push commits batch after batch with the automatic folds off: each batch's log goes
        // on to the disk while the next one is pushed, and the fold that syncs the log before
        // it writes the file waits for what is left, not for the whole log at once.
        db.startLogWriteback();
        return result;
    });
    _reportFaults(faults);
    return claimed;
}

SyncOutboxClaim SqliteSyncRepository::_claimIn(SqlConnection &transaction, int limit, Duration lease,
                                               QStringList &faults) const
{
    const QString token = _newClaimToken();
    const int bounded = std::clamp(limit, 1, kMaxClaimLimit);
    const Instant now = _nowUtc();
    const QString leaseUntil = now.addMicroseconds(lease.count()).toIsoString();
    const ReleasedSyncEntities released = _released();
    _refreshCapabilityStates(transaction);
    _recoverExpiredClaims(transaction, now);
    SyncOutboxClaim result{token, {}};
    // A claim holds at most one row of an entity. The due rows are read again while dropping
    // superseded rows took some of them, so the claim still fills its limit and an empty claim
    // still means nothing is due.
    std::vector<SqlRow> due;
    do
        due = _dueRetryableOutboxRows(transaction, released, bounded, now);
    while (droppedSupersededDueRows(transaction, due));
    if (!due.empty())
        result.entries = _leasedEntries(transaction, released, due, token, leaseUntil, now, faults);
    return result;
}

// Written once the claim stands, and outside the database lock.
void SqliteSyncRepository::_reportFaults(const QStringList &faults) const
{
    if (!_reportFault)
        return;
    for (const QString &fault : faults)
        _reportFault(u"sync.outbox.changed_at"_s, fault);
}

std::vector<SqlRow> SqliteSyncRepository::_dueRetryableOutboxRows(SqlConnection &transaction,
                                                                  const ReleasedSyncEntities &released, int limit,
                                                                  const Instant &now) const
{
    static const QString due =
        u"state IN ('pending', 'failed') AND attempt_count < ? AND (next_attempt_at IS NULL "
        u"OR TRIM(next_attempt_at) = '' OR julianday(TRIM(next_attempt_at)) IS NULL "
        u"OR julianday(TRIM(next_attempt_at)) <= julianday(?))"_s;
    // The due rows in the outbox order, read class by class and only as far as the limit
    // along the index whose order is the class's: one sorted read of the whole queue per claim
    // would make a first sync of a large file quadratic, so a claim reads about `limit` rows.
    static const QString classRows = u"SELECT * FROM sync_outbox "_s
                                     u"INDEXED BY idx_sync_outbox_class_order WHERE entity_type = ? AND operation = ? AND "_s
                                     + due + u' ' + outboxClassOrderBy() + u" LIMIT ?"_s;
    std::vector<SqlRow> rows;
    for (const OutboxOrderClass &orderClass : outboxOrderClasses(released)) {
        const qint64 remaining = limit - qint64(rows.size());
        if (remaining <= 0)
            break;
        for (SqlRow &row : transaction.query(
                 classRows, {orderClass.entityType, orderClass.operation, kMaxAttempts, now.toIsoString(), remaining}))
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SyncOutboxEntry> SqliteSyncRepository::_leasedEntries(SqlConnection &transaction,
                                                                  const ReleasedSyncEntities &released,
                                                                  const std::vector<SqlRow> &due, const QString &token,
                                                                  const QString &leaseUntil, const Instant &now,
                                                                  QStringList &faults) const
{
    std::vector<MaterializedOutboxRow> leased = OutboxPayloadMaterializer(released).materialize(
        transaction, due, OutboxPayloadMaterializer::PayloadWrite::leftToCaller,
        OutboxPayloadMaterializer::PayloadCheck::encoderAndDecoder);
    leaseDueRows(transaction, leased, token, leaseUntil);
    std::vector<SyncOutboxEntry> entries;
    for (MaterializedOutboxRow &materialized : leased) {
        SqlRow &row = materialized.row;
        // A row that cannot be encoded, or whose payload the other devices would refuse, fails
        // alone, so one poison row never stops every push nor every pull of the others.
        if (materialized.refusal) {
            _failAttempt(transaction, row.integer(u"id"_s), materialized.refusalMessage, token, now);
            continue;
        }
        if (!SyncOutboxEntry::parseOptionalTimestamp(row.value(u"changed_at"_s))) {
            // Sent as the epoch it would land before every other change on the server; the
            // claim's time is the closest honest answer, and the row keeps it for the receipt.
            const QString claimedAt = now.toIsoString();
            faults << u"Outbox row %1 (%2/%3) has an unreadable changed_at %4; it is sent as %5."_s.arg(
                QString::number(row.integer(u"id"_s)), row.text(u"entity_type"_s), row.text(u"entity_key"_s),
                row.value(u"changed_at"_s).debugText(), claimedAt);
            transaction.execute(u"UPDATE sync_outbox SET changed_at = ? WHERE id = ?"_s,
                                {claimedAt, row.value(u"id"_s)});
            row.set(u"changed_at"_s, claimedAt);
        }
        // The acknowledgement's receipt takes this digest instead of reading the payload again.
        if (materialized.payload)
            row.set(u"payload_sha256"_s, canonicalJsonSha256(*materialized.payload));
        entries.push_back(SyncOutboxEntry::fromDatabaseMap(row));
    }
    return entries;
}

void SqliteSyncRepository::_refreshCapabilityStates(SqlConnection &transaction) const
{
    for (const PromotedType &promoted : kPromotedTypes) {
        const bool tablesExist = std::ranges::all_of(promoted.requiredTables, [&](const char16_t *table) {
            return tableExists(transaction, QString::fromUtf16(table));
        });
        if (!tablesExist)
            continue;
        const QString type = QString::fromUtf16(promoted.entityType);
        // Found through the state index: the blocked rows are few, while the entity index would
        // visit every queued row of the type at every claim ("+" keeps it out of the plan).
        transaction.execute(u"UPDATE sync_outbox SET state = 'pending', attempt_count = 0, last_error = NULL, "
                            u"request_id = NULL, claim_token = NULL, lease_until = NULL, next_attempt_at = NULL "
                            u"WHERE state = 'blocked_local_only' AND operation = 'upsert' AND +entity_type = ? "
                            u"AND EXISTS (SELECT 1 FROM "_s
                                + type + u" AS local WHERE local.sync_id = sync_outbox.entity_key)"_s,
                            {type});
    }
}

void SqliteSyncRepository::_recoverExpiredClaims(SqlConnection &transaction, const Instant &now) const
{
    const std::vector<SqlRow> inFlight =
        transaction.query(u"SELECT id, entity_type, entity_key, operation, changed_at, attempt_count, lease_until "
                          u"FROM sync_outbox WHERE state = 'in_flight'"_s);
    for (const SqlRow &row : inFlight) {
        const std::optional<Instant> lease = SyncOutboxEntry::parseOptionalTimestamp(row.value(u"lease_until"_s));
        if (lease && lease->isAfter(now))
            continue;
        if (lapsedClaimIsRetired(transaction, row)) {
            transaction.execute(u"DELETE FROM sync_outbox WHERE id = ? AND state = 'in_flight'"_s, {row.value(u"id"_s)});
            continue;
        }
        const int attempts = int(row.optionalInteger(u"attempt_count"_s).value_or(0));
        transaction.execute(u"UPDATE sync_outbox SET state = 'failed', last_error = ?, next_attempt_at = ?, "
                            u"claim_token = NULL, lease_until = NULL WHERE id = ? AND state = 'in_flight'"_s,
                            {u"Sync worker lease süresi doldu; yeniden deneniyor."_s,
                             now.addMicroseconds(retryDelay(attempts + 1).count()).toIsoString(), row.value(u"id"_s)});
    }
}

} // namespace orvel
