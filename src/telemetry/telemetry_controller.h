#pragma once

#include "application/common/telemetry_reporter.h"
#include "core/platform/secure_storage_queue.h"
#include "core/utils/state_controller.h"
#include "telemetry/telemetry_config.h"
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
class HttpClient;

// The usage-statistics consent, the anonymous installation identity and the daily counters.
// The consent and the identity live in the secure store, the counters in app_settings; a
// refusal is kept in app_settings too (it is no secret), so that it holds on a device whose
// keyring never answers. The keyring is asked off the UI thread, one call after another:
// the state stays loading until its first answer, and a call made meanwhile runs once it has
// come. Nothing is counted, read or stored while the network is switched off for the run;
// the state is then denied throughout. Used on the thread that created it; the reporter's
// calls from any thread are handed to that thread.
// How one attempt to have the server delete a withdrawn installation's data ended.
enum class TelemetryDeletionOutcome {
    nothingToDelete, // no request waits, or nothing is ever uploaded
    deleted,
    notDeleted, // server unreachable or a refusal: the request stays for the next attempt
};
using TelemetryDeletionTried = std::function<void(TelemetryDeletionOutcome)>;

class TelemetryController : public StateController<TelemetryConsentState>, public TelemetryReporter::Target {
public:
    // The local wall clock; tests give their own.
    using LocalClock = std::function<QDateTime()>;

    // Registers itself as the reporter's target and starts its start-up work at the next
    // turn of the event loop; a call that comes earlier starts it at once. The keyring is
    // asked on `workers`.
    // Without an upload setup nothing leaves the device (the program gives its built-in one).
    TelemetryController(AppDatabase &database, SecureStorage &secureStorage, WorkerPool &workers,
                        LocalClock now = &QDateTime::currentDateTime,
                        std::optional<TelemetryUploadSetup> upload = std::nullopt);
    ~TelemetryController() override;

    // Counts an event for the current local day, only under a granted consent.
    void record(const QString &event, qint64 count = 1) override;
    void recordMetrics(const std::map<QString, qint64> &metrics) override;
    // True grants (a new installation id when there is none), false withdraws and forgets
    // the id and the counters. `decided` is told once the decision is in force: at once for
    // a withdrawal, after the keyring's answer for a grant (the state then tells whether the
    // keyring kept it). A later decision overrides one still waiting for the keyring, whose
    // `decided` is then never told. `deletionTried` is told, for a withdrawal, how its first
    // attempt to delete the installation's data on the server ended.
    void setConsent(bool granted, std::function<void()> decided = {}, TelemetryDeletionTried deletionTried = {});
    // Whether the user answered the question in this run, even with a grant the keyring did
    // not keep (the state is then undecided).
    bool isAnsweredInThisRun() const { return _answered; }
    // Whether a call to the keyring is still running or waiting.
    bool isWaitingForKeyring() const { return _keyring.isBusy(); }
    // Whether the question waits for a keyring: a grant given on this device could not be
    // kept, and the keyring did not answer at this start either. The state is then
    // undecided, and asking again could only fail the same way.
    bool isQuestionDeferred() const { return _questionDeferred; }

    // Sends the days the server has not accepted yet, off the UI thread. A flush asked while one
    // runs adds exactly one more pass; a failed pass is silent and waits for the next trigger.
    void flush();
    bool isFlushing() const { return _flushing; }
    // Asks the server to delete the data of a withdrawn installation, and forgets that request
    // once the server agreed; otherwise it stays for the next attempt. `tried` is told how the
    // attempt ended, on this thread, unless the controller is disposed first.
    void retryPendingDeletion(TelemetryDeletionTried tried = {});
    bool isDeleting() const { return _deletions > 0; }

    void dispose() override;

private:
    struct StoredConsent;
    struct GrantAnswer;
    struct FirstValueAnswer;

    void _start();
    // `grantNotKept`: the device kept that a grant was given that the keyring did not keep.
    void _loaded(const StoredConsent &stored, bool grantNotKept);
    void _startupDone();
    void _runFlushPass();
    void _flushPassDone();
    std::shared_ptr<HttpClient> _client();
    // Keeps `call` for after the start-up while it runs; rethrows the start-up's failure.
    bool _deferUntilReady(std::function<void()> call);
    void _granted(quint64 decision, const GrantAnswer &answer, const std::function<void()> &decided);
    void _withdraw();
    // Whether counting may go on: network on, not disposed, consent granted.
    bool _counting() const;
    // Granted with the id, or undecided without one (the question comes again).
    void _grantWith(const std::optional<QString> &installationId);
    void _ensureCountersOwner(const QString &installationId);
    void _record(const QString &event, qint64 count);
    void _tryRecordFirstValue(const QString &event);
    // "YYYY-MM-DD" of the local day `time` falls on.
    static QString _dateKey(const QDateTime &time);
    // Adds the counts to the current local day in one exclusive section.
    void _addToToday(const std::vector<std::pair<QString, qint64>> &counts);
    // Runs `call` here when on the owner thread, else queues it there (dropped once disposed).
    bool _handOver(std::function<void()> call);

    AppDatabase &_database;
    WorkerPool &_workers;
    SecureStorageQueue _keyring;
    std::optional<TelemetryUploadSetup> _upload;
    std::shared_ptr<HttpClient> _httpClient; // made on first use, closed on dispose
    bool _flushing = false;
    bool _flushAgain = false;
    int _deletions = 0; // deletion attempts under way
    LocalClock _now;
    const bool _networkEnabled;
    bool _started = false;
    bool _ready = false;
    std::exception_ptr _startupFailure;
    std::vector<std::function<void()>> _deferred;
    // The id the keyring holds, once read or written; as the only writer of its entries the
    // controller need not ask again.
    std::optional<QString> _installationId;
    bool _firstValueSent = false;
    bool _firstValueAsked = false; // one first-value attempt at a time
    bool _answered = false;
    bool _questionDeferred = false;
    quint64 _decision = 0; // raised by every setConsent
    QObject _context; // deferred and handed-over calls go with the controller
};

} // namespace orvel
