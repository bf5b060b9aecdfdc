/*
 * Condenses the sync_outbox table into one SyncOutboxDiagnostics value inside a single _exclusive
 * call. The capability states are refreshed first, since the counts and the time marks both select
 * rows by state. One aggregate query then yields the counts, and a pass over the pending, failed
 * and in-flight rows of released types yields the oldest and newest change, the next retry and the
 * earliest lease end.
 */
#include "sync/outbox/sqlite_sync_repository.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

void takeEarliest(std::optional<Instant> &earliest, const Instant &candidate)
{
    if (!earliest || candidate.isBefore(*earliest))
        earliest = candidate;
}

} // namespace

SyncOutboxDiagnostics SqliteSyncRepository::diagnostics()
{
    return _exclusive([&](SqlConnection &db) {
        const ReleasedSyncEntities released = _released();
        _refreshCapabilityStates(db);
        const QString types = released.sqlList();
        // Without GROUP BY the aggregate returns one row even for an empty table, so front() has a
        // row; its SUMs are then NULL, which count() turns into 0. A row of an unreleased type
        // counts as blocked whatever its state, unless its type is in the release-gated list (%2).
        const SqlRow counts =
            db.query(u"SELECT "
                     u"SUM(CASE WHEN entity_type IN (%1) AND state = 'pending' THEN 1 ELSE 0 END) AS pending_count, "
                     u"SUM(CASE WHEN entity_type IN (%1) AND state = 'failed' THEN 1 ELSE 0 END) AS failed_count, "
                     u"SUM(CASE WHEN entity_type IN (%1) AND state = 'in_flight' THEN 1 ELSE 0 END) AS in_flight_count, "
                     u"SUM(CASE WHEN entity_type IN (%1) AND state = 'dead_letter' THEN 1 ELSE 0 END) "
                     u"AS dead_letter_count, "
                     u"SUM(CASE WHEN (state = 'blocked_local_only' OR entity_type NOT IN (%1)) "
                     u"AND entity_type NOT IN (%2) THEN 1 ELSE 0 END) AS blocked_count FROM sync_outbox"_s
                         .arg(types, released.releaseGatedSqlList()))
                .front();
        const auto count = [&](const QString &column) { return counts.optionalInteger(column).value_or(0); };
        SyncOutboxDiagnostics result{
            .pendingCount = count(u"pending_count"_s),
            .failedCount = count(u"failed_count"_s),
            .inFlightCount = count(u"in_flight_count"_s),
            .deadLetterCount = count(u"dead_letter_count"_s),
            .blockedCount = count(u"blocked_count"_s),
            .cooldownUntil = _storedCooldown(db),
        };
        const Instant now = _nowUtc();
        // A pending row without a change time counts as changed at the epoch: it becomes the
        // oldest, and cannot displace a later newest.
        const Instant epoch = Instant::fromMicrosecondsSinceEpoch(0, true);
        db.forEachRow(u"SELECT state, changed_at, next_attempt_at, lease_until FROM sync_outbox WHERE "_s
                          + released.where() + u" AND state IN ('pending', 'failed', 'in_flight')"_s,
                      released.whereArgs(), [&](const SqlColumns &row) {
                          const QString state = row.text(u"state"_s);
                          const auto instant = [&](const char16_t *column, const Instant &fallback) {
                              return SyncOutboxEntry::parseOptionalTimestamp(row.valueOf(QString::fromUtf16(column)))
                                  .value_or(fallback);
                          };
                          if (state == u"pending") {
                              const Instant changed = instant(u"changed_at", epoch);
                              takeEarliest(result.oldestPendingAt, changed);
                              if (!result.newestPendingAt || changed.isAfter(*result.newestPendingAt))
                                  result.newestPendingAt = changed;
                          } else if (state == u"failed") {
                              // A failed row without next_attempt_at, as releaseRetryBackoff
                              // leaves it, counts as due now.
                              takeEarliest(result.nextRetryAt, instant(u"next_attempt_at", now));
                          } else {
                              // The WHERE clause leaves only in_flight for this branch.
                              takeEarliest(result.earliestLeaseUntil, instant(u"lease_until", now));
                          }
                      });
        return result;
    });
}

} // namespace orvel
