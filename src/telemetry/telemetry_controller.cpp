#include "telemetry/telemetry_controller.h"

#include "core/database/handle/app_database.h"
#include "core/platform/network_switch.h"
#include "core/platform/secure_storage.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "core/utils/uuid.h"
#include "data/settings/app_settings.h"
#include "telemetry/telemetry_counter_map.h"
#include "telemetry/telemetry_events.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kConsentKey = u"orvel.telemetry.consent.v2"_s;
const QString kInstallationKey = u"orvel.telemetry.installation.v2"_s;
const QString kPendingDeletionKey = u"orvel.telemetry.pending_deletion.v2"_s;
const QString kInstalledAtKey = u"orvel.telemetry.installed_at.v1"_s;
const QString kFirstValueSentKey = u"orvel.telemetry.first_value_sent.v1"_s;

const QString kDailyCountersKey = u"telemetry_daily_counters_v1"_s;
const QString kAcknowledgedCountersKey = u"telemetry_acknowledged_counters_v2"_s;
const QString kCountersOwnerKey = u"telemetry_counters_owner_v2"_s;

const QString kGranted = u"granted"_s;
const QString kDenied = u"denied"_s;
const QString kFirstEditorDocument = u"first_editor_document"_s;

Instant localInstant(const QDateTime &time)
{
    return Instant::fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000, false);
}

} // namespace

TelemetryController::TelemetryController(AppDatabase &database, SecureStorage &secureStorage, LocalClock now)
    : StateController(TelemetryConsentState::loading), _database(database), _secureStorage(secureStorage),
      _now(std::move(now)), _networkEnabled(!isNetworkDisabled())
{
    if (!_networkEnabled)
        setState(TelemetryConsentState::denied); // for the whole run
    TelemetryReporter::registerTarget(this);
    QTimer::singleShot(0, &_context, [this] {
        try {
            _awaitReady();
        } catch (...) {
            // Kept in _startupFailure: every later operation fails with it.
        }
    });
}

TelemetryController::~TelemetryController() { TelemetryReporter::unregisterTarget(this); }

void TelemetryController::dispose()
{
    TelemetryReporter::unregisterTarget(this);
    StateController::dispose();
}

void TelemetryController::_awaitReady()
{
    if (!_started && !isDisposed()) {
        _started = true;
        try {
            _initialize();
        } catch (...) {
            _startupFailure = std::current_exception();
        }
    }
    if (_startupFailure)
        std::rethrow_exception(_startupFailure);
}

void TelemetryController::_initialize()
{
    if (!_networkEnabled)
        return;
    const std::optional<QString> consent = _readSecureValue(kConsentKey);
    _database.exclusive([](SqlConnection &db) {
        db.execute(u"DELETE FROM app_settings WHERE key IN (?, ?, ?)"_s,
                   {u"telemetry_consent_v1"_s, u"telemetry_consent_v2"_s, u"telemetry_installation_v1"_s});
    });
    if (isDisposed())
        return;
    if (consent == kDenied) {
        setState(TelemetryConsentState::denied);
        return;
    }
    if (consent != kGranted) {
        setState(TelemetryConsentState::undecided);
        return;
    }
    _grantWith(_ensureInstallationId());
}

void TelemetryController::_grantWith(const std::optional<QString> &installationId)
{
    // Without an id the question is asked again.
    if (!installationId) {
        setState(TelemetryConsentState::undecided);
        return;
    }
    setState(TelemetryConsentState::granted);
    _ensureCountersOwner(*installationId);
    _record(u"app_open"_s, 1);
}

QString TelemetryController::_dateKey(const QDateTime &time) { return dateKey(localInstant(time)); }

bool TelemetryController::_counting() const
{
    return _networkEnabled && !isDisposed() && state() == TelemetryConsentState::granted;
}

bool TelemetryController::_handOver(std::function<void()> call)
{
    if (QThread::currentThread() == _context.thread())
        return false;
    QMetaObject::invokeMethod(
        &_context,
        [call = std::move(call)] {
            // Once disposed the controller counts nothing, so a late call is dropped there.
            try {
                call();
            } catch (...) {
                // Nobody waits for a handed-over count; its failure has nowhere to go.
            }
        },
        Qt::QueuedConnection);
    return true;
}

void TelemetryController::record(const QString &event, qint64 count)
{
    if (_handOver([this, event, count] { record(event, count); }))
        return;
    _awaitReady();
    if (!_counting())
        return;
    if (event == kFirstEditorDocument) {
        _tryRecordFirstValue(event);
        return;
    }
    _record(event, count);
    const std::optional<QString> firstValue = firstValueEventFor(event);
    if (!firstValue || count < 1)
        return;
    _tryRecordFirstValue(*firstValue);
}

void TelemetryController::recordMetrics(const std::map<QString, qint64> &metrics)
{
    if (_handOver([this, metrics] { recordMetrics(metrics); }))
        return;
    _awaitReady();
    if (!_counting())
        return;
    const std::optional<QString> installationId = _ensureInstallationId();
    if (!installationId)
        return;
    _ensureCountersOwner(*installationId);
    std::vector<std::pair<QString, qint64>> kept;
    for (const auto &[event, count] : metrics) {
        if (isTelemetryEvent(event) && count > 0)
            kept.emplace_back(event, count);
    }
    if (kept.empty())
        return;
    _addToToday(kept);
}

void TelemetryController::setConsent(bool granted)
{
    _awaitReady();
    if (!_networkEnabled || isDisposed())
        return;
    if (granted) {
        _grantWith(_writeSecureValue(kConsentKey, kGranted) ? _ensureInstallationId() : std::nullopt);
        return;
    }
    setState(TelemetryConsentState::denied);
    // The server is asked to delete this installation's data by the upload that reads this entry.
    const std::optional<QString> installationId = _readSecureValue(kInstallationKey);
    if (installationId && !installationId->isEmpty())
        _writeSecureValue(kPendingDeletionKey, *installationId);
    _writeSecureValue(kConsentKey, kDenied);
    _deleteSecureValue(kInstallationKey);
    _database.exclusive([](SqlConnection &db) {
        db.execute(u"DELETE FROM app_settings WHERE key IN (?, ?, ?)"_s,
                   {kDailyCountersKey, kAcknowledgedCountersKey, kCountersOwnerKey});
    });
}

std::optional<QString> TelemetryController::_ensureInstallationId()
{
    const std::optional<QString> stored = _readSecureValue(kInstallationKey);
    if (stored && !stored->isEmpty())
        return stored;
    const QString created = newUuidV4();
    if (!_writeSecureValue(kInstallationKey, created))
        return std::nullopt;
    return created;
}

void TelemetryController::_ensureCountersOwner(const QString &installationId)
{
    // Counts of a former installation are never sent under a new id.
    _database.exclusive([&](SqlConnection &db) {
        if (readAppSetting(db, kCountersOwnerKey) == installationId)
            return;
        db.execute(u"DELETE FROM app_settings WHERE key IN (?, ?)"_s, {kDailyCountersKey, kAcknowledgedCountersKey});
        writeAppSetting(db, kCountersOwnerKey, installationId);
    });
}

void TelemetryController::_record(const QString &event, qint64 count)
{
    if (!isTelemetryEvent(event) || count <= 0)
        return;
    const std::optional<QString> installationId = _ensureInstallationId();
    if (!installationId)
        return;
    _ensureCountersOwner(*installationId);
    _addToToday({{event, count}});
}

void TelemetryController::_addToToday(const std::vector<std::pair<QString, qint64>> &counts)
{
    const QString day = _dateKey(_now());
    _database.exclusive([&](SqlConnection &db) {
        TelemetryCounterMap map = readCounterMap(db, kDailyCountersKey);
        for (const auto &[event, count] : counts)
            addTelemetryCount(map, day, event, count);
        trimAndWriteCounterMap(db, kDailyCountersKey, std::move(map));
    });
}

void TelemetryController::_tryRecordFirstValue(const QString &event)
{
    if (!isTelemetryEvent(event))
        return;
    try {
        // One flag for all first-value events: only the first of them ever counts.
        if (_readSecureValue(kFirstValueSentKey) == u"true"_s)
            return;
        const QDateTime installedAt = _ensureInstalledAt();
        const qint64 minutes = localInstant(installedAt).microsecondsUntil(localInstant(_now())) / 60'000'000;
        // Unwritten, a later event tries again.
        if (!_writeSecureValue(kFirstValueSentKey, u"true"_s))
            return;
        _record(event, 1);
        _record(u"first_value_minutes"_s, std::max<qint64>(minutes, 1));
    } catch (...) {
        // A first-value event is a nicety; its failure never reaches the caller.
    }
}

QDateTime TelemetryController::_ensureInstalledAt()
{
    if (const std::optional<QString> stored = _readSecureValue(kInstalledAtKey)) {
        if (const std::optional<Instant> parsed = Instant::tryParse(*stored))
            return QDateTime::fromMSecsSinceEpoch(parsed->millisecondsSinceEpoch());
    }
    const QDateTime now = _now();
    _writeSecureValue(kInstalledAtKey, localInstant(now).toIsoString());
    return now;
}

std::optional<QString> TelemetryController::_readSecureValue(const QString &key)
{
    if (const auto known = _secureValues.find(key); known != _secureValues.end())
        return known->second;
    try {
        const std::optional<QString> value = _secureStorage.read(key);
        _secureValues[key] = value;
        return value;
    } catch (const std::exception &) {
        return std::nullopt; // asked again next time
    }
}

bool TelemetryController::_writeSecureValue(const QString &key, const QString &value)
{
    try {
        _secureStorage.write(key, value);
        _secureValues[key] = value;
        return true;
    } catch (const std::exception &) {
        _secureValues.erase(key); // what the keyring holds now is unknown
        return false;
    }
}

void TelemetryController::_deleteSecureValue(const QString &key)
{
    try {
        _secureStorage.remove(key);
        _secureValues[key] = std::nullopt;
    } catch (const std::exception &) {
        _secureValues.erase(key);
    }
}

} // namespace orvel
