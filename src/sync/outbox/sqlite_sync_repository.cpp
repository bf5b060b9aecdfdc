/*
 * Holds the parts of the outbox store that its other operations lean on: the restore check, claim
 * tokens, retry waits, the device id and the sync cooldown. Database work runs in a callback that
 * first compares restore generations, so a store made before a restore throws instead of touching
 * the new data. The cooldown is one app_settings row, kept as UTC text.
 */
#include "sync/outbox/sqlite_sync_repository.h"

#include "core/errors/errors.h"
#include "data/settings/app_settings.h"
#include "sync/outbox/outbox_setting_keys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
SqliteSyncRepository::SqliteSyncRepository(AppDatabase &database, qint64 restoreGeneration, Clock clock,
                                           RandomSource random, SyncReleaseGate gate, FaultReport reportFault)
    : _restoreGeneration(restoreGeneration), _database(database), _clock(std::move(clock)),
      _random(std::move(random)), _gate(std::move(gate)), _reportFault(std::move(reportFault))
{
}

void SqliteSyncRepository::_checkInstallation() const
{
    if (_database.restoreGeneration() != _restoreGeneration)
        throw StateError(u"Yerel kurulum değişti; eski Sync oturumu kullanılamaz."_s);
}

QString SqliteSyncRepository::_newClaimToken() const
{
    // The random part tells apart claims made within the same microsecond.
    return QString::number(_clock().microsecondsSinceEpoch()) + u'-' + QString::number(_random(0xffffffffULL));
}

SyncRepository::Duration SqliteSyncRepository::retryDelay(int attempt, const std::optional<Duration> &retryAfter) const
{
    using std::chrono::seconds;
    // A given wait replaces the backoff and gets no jitter: 0 s becomes 1 s, two hours become one.
    if (retryAfter)
        return std::clamp<Duration>(*retryAfter, seconds(1), seconds(3600));
    // Attempt 4 gives exponent 3, base 40 s and jitter bound 10; from attempt 9 on the base stays
    // at 1280 s with bound 320.
    const int exponent = std::clamp(attempt - 1, 0, 8);
    const qint64 base = 5LL << exponent;
    const qint64 jitterBound = std::clamp<qint64>(base / 4, 1, 900);
    const qint64 delay = base + qint64(_random(quint64(jitterBound)));
    return seconds(std::clamp<qint64>(delay, 5, 3600));
}

QString SqliteSyncRepository::deviceId()
{
    return _database.read([&](SqlConnection &db) {
        // Called here because a read does not pass through _exclusive.
        _checkInstallation();
        const std::vector<SqlRow> rows = db.query(u"SELECT device_id FROM sync_metadata WHERE id = 1"_s);
        if (rows.empty())
            throw StateError(u"No element"_s);
        return rows.front().text(u"device_id"_s);
    });
}

void SqliteSyncRepository::saveSyncCooldown(const Instant &until)
{
    const Instant wanted = until.toUtc();
    _exclusive([&](SqlConnection &db) {
        // Read and written in one exclusive callback: with 12:10 stored, a wanted 12:05 leaves
        // 12:10.
        const std::optional<Instant> current = _storedCooldown(db);
        // A cooldown only grows until it is cleared.
        const Instant kept = current && current->isAfter(wanted) ? *current : wanted;
        writeAppSetting(db, syncCooldownSettingKey(), kept.toIsoString());
    });
}

void SqliteSyncRepository::clearSyncCooldown()
{
    // With the row gone, the next save stores its instant even if it is earlier.
    _exclusive([&](SqlConnection &db) { db.execute(u"DELETE FROM app_settings WHERE key = ?"_s, {syncCooldownSettingKey()}); });
}

std::optional<Instant> SqliteSyncRepository::syncCooldownUntil()
{
    // Not compared with the clock, so an instant already past is returned too.
    return _exclusive([&](SqlConnection &db) { return _storedCooldown(db); });
}

std::optional<Instant> SqliteSyncRepository::_storedCooldown(SqlConnection &db)
{
    const std::optional<QString> stored = readAppSetting(db, syncCooldownSettingKey());
    return stored ? SyncOutboxEntry::parseOptionalTimestamp(*stored) : std::nullopt;
}

} // namespace orvel
