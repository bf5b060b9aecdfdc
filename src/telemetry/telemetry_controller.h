#pragma once

#include "application/common/telemetry_reporter.h"
#include "core/utils/state_controller.h"
#include "telemetry/telemetry_consent_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orvel {

class AppDatabase;
class SecureStorage;

// The usage-statistics consent, the anonymous installation identity and the daily counters.
// The consent and the identity live in the secure store, the counters in app_settings.
// Nothing is counted, read or stored while the network is switched off for the run; the
// state is then denied throughout. Used on the thread that created it; the reporter's
// calls from any thread are handed to that thread.
class TelemetryController : public StateController<TelemetryConsentState>, public TelemetryReporter::Target {
public:
    // The local wall clock; tests give their own.
    using LocalClock = std::function<QDateTime()>;

    // Registers itself as the reporter's target and starts its start-up work at the next
    // turn of the event loop; a call that comes earlier runs the start-up first.
    TelemetryController(AppDatabase &database, SecureStorage &secureStorage,
                        LocalClock now = &QDateTime::currentDateTime);
    ~TelemetryController() override;

    // Counts an event for the current local day, only under a granted consent.
    void record(const QString &event, qint64 count = 1) override;
    void recordMetrics(const std::map<QString, qint64> &metrics) override;
    // True grants (a new installation id when there is none), false withdraws and forgets
    // the id and the counters.
    void setConsent(bool granted);

    void dispose() override;

private:
    // Runs the start-up once (unless disposed first) and rethrows its failure on every call.
    void _awaitReady();
    void _initialize();
    // Whether counting may go on: network on, not disposed, consent granted.
    bool _counting() const;
    std::optional<QString> _ensureInstallationId();
    // Granted with the id, or undecided without one (the question comes again).
    void _grantWith(const std::optional<QString> &installationId);
    void _ensureCountersOwner(const QString &installationId);
    void _record(const QString &event, qint64 count);
    void _tryRecordFirstValue(const QString &event);
    QDateTime _ensureInstalledAt();
    // "YYYY-MM-DD" of the local day `time` falls on.
    static QString _dateKey(const QDateTime &time);
    // Adds the counts to the current local day in one exclusive section.
    void _addToToday(const std::vector<std::pair<QString, qint64>> &counts);
    // Runs `call` here when on the owner thread, else queues it there (dropped once disposed).
    bool _handOver(std::function<void()> call);

    std::optional<QString> _readSecureValue(const QString &key);
    bool _writeSecureValue(const QString &key, const QString &value);
    void _deleteSecureValue(const QString &key);

    AppDatabase &_database;
    SecureStorage &_secureStorage;
    LocalClock _now;
    const bool _networkEnabled;
    bool _started = false;
    std::exception_ptr _startupFailure;
    // What the keyring holds for each entry this controller read or wrote; as the only
    // writer of its entries it need not ask again. An entry whose write failed is dropped.
    std::map<QString, std::optional<QString>> _secureValues;
    QObject _context; // deferred and handed-over calls go with the controller
};

} // namespace orvel
