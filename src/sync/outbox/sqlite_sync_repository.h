#pragma once

#include "core/database/handle/app_database.h"
#include "core/utils/clock.h"
#include "core/utils/random_source.h"
#include "domain/repositories/sync_repository.h"
#include "sync/released_sync_entities.h"
#include "sync/config/sync_release_gate.h"

#include <QStringList>
#include <functional>

namespace orvel {

// The outbox store over sync_outbox, local_sync_ack_receipts and the account binding of
// sync_metadata. Every operation runs on the writer connection under AppDatabase::exclusive
// (deviceId on the read connection), after checking that no restore replaced the database
// since the store was made. Statement text holds registry names only; values are bound.
class SqliteSyncRepository final : public SyncRepository {
public:
    // Where a fault that no caller sees goes (the local diagnostics log): a tag and a text.
    using FaultReport = std::function<void(const QString &tag, const QString &message)>;

    static constexpr int kMaxAttempts = 8;
    static constexpr int kMaxClaimLimit = 1000;

    SqliteSyncRepository(AppDatabase &database, qint64 restoreGeneration, Clock clock = systemClock,
                         RandomSource random = secureRandom, SyncReleaseGate gate = {}, FaultReport reportFault = {});

    SyncOutboxClaim claim(int limit, Duration lease) override;
    void acknowledgeClaim(const QString &claimToken, const std::vector<qint64> &ids,
                          const std::optional<QString> &sourceRequestId,
                          const QHash<qint64, QString> &payloadDigests) override;
    SyncOutboxClaim acknowledgeClaimThenClaim(const QString &claimToken, const std::vector<qint64> &ids,
                                              const QString &sourceRequestId,
                                              const QHash<qint64, QString> &payloadDigests, int limit,
                                              Duration lease) override;
    // With the write-ahead log folded into the file after the push, or after a later one while
    // runs follow each other through a backlog (outbox_push_settings.cpp).
    void runPush(const std::function<bool()> &push) override;
    void markFailed(qint64 id, const QString &error, const QString &claimToken) override;
    void markFailedWithRetry(qint64 id, const QString &error, const QString &claimToken,
                             const std::optional<Duration> &retryAfter) override;
    void releaseClaim(const QString &claimToken, const std::vector<qint64> &ids) override;
    void resetInFlight() override;
    void retryDeadLetters() override;
    void releaseRetryBackoff() override;

    void activateForAccount(const QString &accountId) override;
    void detachFromAccount(const QString &accountId) override;
    QString deviceId() override;

    void saveSyncCooldown(const Instant &until) override;
    void clearSyncCooldown() override;
    std::optional<Instant> syncCooldownUntil() override;

    SyncOutboxDiagnostics diagnostics() override;

    // The wait before attempt `attempt` (below 1 counts as 1): retryAfter clamped to 1 s..1 h,
    // or 5 s doubled per earlier attempt (at most 8 times) plus up to a quarter of jitter.
    Duration retryDelay(int attempt, const std::optional<Duration> &retryAfter = std::nullopt) const;

private:
    template <class Action>
    auto _exclusive(Action &&action)
    {
        return _database.exclusive([&](SqlConnection &db) {
            _checkInstallation();
            return action(db);
        });
    }
    void _checkInstallation() const;
    Instant _nowUtc() const { return _clock().toUtc(); }
    ReleasedSyncEntities _released() const { return ReleasedSyncEntities(_gate); }
    QString _newClaimToken() const;

    // The claim and the acknowledgement inside a transaction the caller holds (outbox_claim.cpp,
    // outbox_outcomes.cpp).
    SyncOutboxClaim _claimIn(SqlConnection &transaction, int limit, Duration lease, QStringList &faults) const;
    void _acknowledgeIn(SqlConnection &transaction, const QString &claimToken, const std::vector<qint64> &ids,
                        const std::optional<QString> &sourceRequestId,
                        const QHash<qint64, QString> &payloadDigests) const;
    void _reportFaults(const QStringList &faults) const;
    // The steps the claim shares with recovery, promotion and failure (outbox_claim.cpp).
    void _refreshCapabilityStates(SqlConnection &transaction) const;
    void _recoverExpiredClaims(SqlConnection &transaction, const Instant &now) const;
    std::vector<SqlRow> _dueRetryableOutboxRows(SqlConnection &transaction, const ReleasedSyncEntities &released,
                                                int limit, const Instant &now) const;
    // The due rows materialised and leased under `token`, in their order; a row whose change
    // time cannot be read takes the claim's time and leaves a line in `faults`.
    std::vector<SyncOutboxEntry> _leasedEntries(SqlConnection &transaction, const ReleasedSyncEntities &released,
                                                const std::vector<SqlRow> &due, const QString &token,
                                                const QString &leaseUntil, const Instant &now,
                                                QStringList &faults) const;
    static std::optional<Instant> _storedCooldown(SqlConnection &db);
    // One more failed attempt of an in-flight row held by `token`; false when none matched.
    bool _failAttempt(SqlConnection &transaction, qint64 id, const QString &error, const QString &token,
                      const Instant &now) const;

    qint64 _restoreGeneration;
    AppDatabase &_database;
    Clock _clock;
    RandomSource _random;
    SyncReleaseGate _gate;
    FaultReport _reportFault;
    // Written to the log since the push that last folded it, by any writer of the connection.
    qint64 _logPagesSinceFold = 0;
};

} // namespace orvel
