#pragma once

#include "core/utils/instant.h"
#include "domain/models/sync_outbox_diagnostics.h"
#include "domain/models/sync_outbox_entry.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// The outbox store: the sync engine claims the queued local changes, pushes them and reports
// each outcome; the account controller binds the profile to an account and reads the state.
// A claim leases rows to one token; every later call names the rows and that token and
// changes only rows the token still holds in flight.
class SyncRepository {
public:
    using Duration = std::chrono::microseconds;

    virtual ~SyncRepository() = default;

    // At most `limit` (clamped to 1..1000) due rows in dependency order, leased for `lease`.
    virtual SyncOutboxClaim claim(int limit, Duration lease) = 0;
    // The accepted rows leave the outbox; with a request id each leaves a receipt for the echo.
    // `payloadDigests` holds, by outbox id, the digest of the payload a row was pushed with, as
    // its claim took it; a row without one is hashed from the payload it holds.
    virtual void acknowledgeClaim(const QString &claimToken, const std::vector<qint64> &ids,
                                  const std::optional<QString> &sourceRequestId,
                                  const QHash<qint64, QString> &payloadDigests) = 0;
    // acknowledgeClaim of the batch just sent, then a claim of the next, as one transaction: a
    // push commits once a batch. When it fails, neither took place.
    virtual SyncOutboxClaim acknowledgeClaimThenClaim(const QString &claimToken, const std::vector<qint64> &ids,
                                                      const QString &sourceRequestId,
                                                      const QHash<qint64, QString> &payloadDigests, int limit,
                                                      Duration lease) = 0;
    // Runs a sync run's push, its claims and acknowledgements one after another. A store may
    // tune its connection for that stretch of writes; it puts it back after, whatever happened,
    // or keeps part of the tuning for the next run when `push` returns true: it stopped at the
    // run's bound with rows left, so another run follows at once.
    virtual void runPush(const std::function<bool()> &push) { push(); }
    // One more failed attempt: retried with backoff, the eighth makes a dead letter.
    virtual void markFailed(qint64 id, const QString &error, const QString &claimToken) = 0;
    // Rate limited: retried after `retryAfter` (30 s without one), the attempts unchanged.
    virtual void markFailedWithRetry(qint64 id, const QString &error, const QString &claimToken,
                                     const std::optional<Duration> &retryAfter) = 0;
    // Claimed rows that were not sent are due again at once.
    virtual void releaseClaim(const QString &claimToken, const std::vector<qint64> &ids) = 0;
    // Takes back the rows whose lease has ended.
    virtual void resetInFlight() = 0;
    virtual void retryDeadLetters() = 0;
    virtual void releaseRetryBackoff() = 0;

    virtual void activateForAccount(const QString &accountId) = 0;
    virtual void detachFromAccount(const QString &accountId) = 0;
    virtual QString deviceId() = 0;

    virtual void saveSyncCooldown(const Instant &until) = 0;
    virtual void clearSyncCooldown() = 0;
    virtual std::optional<Instant> syncCooldownUntil() = 0;

    virtual SyncOutboxDiagnostics diagnostics() = 0;
};

} // namespace orvel
