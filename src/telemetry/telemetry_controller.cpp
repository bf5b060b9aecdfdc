/*
 * Keeps the usage-statistics consent, counts events per local day and uploads the days still
 * pending. Start-up reads the device's settings and, where these do not settle the matter, the
 * keyring; calls made before it ends wait in a list that _startupDone runs. Keyring and network
 * work runs on workers and answers on the controller's thread, where the members are used. A
 * counted event goes into the daily map and triggers a flush, which sends the days not yet
 * acknowledged. A withdrawal clears the id and the counters, and leaves the former id in the
 * keyring until the server has deleted its data.
 */
#include "telemetry/telemetry_controller.h"

#include "core/database/handle/app_database.h"
#include "core/platform/http_client.h"
#include "core/platform/network_switch.h"
#include "core/platform/secure_storage.h"
#include "core/utils/date_key.h"
#include "core/utils/instant.h"
#include "core/utils/uuid.h"
#include "data/settings/app_settings.h"
#include "telemetry/telemetry_counter_map.h"
#include "telemetry/telemetry_events.h"
#include "telemetry/telemetry_upload.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Entries of the keyring. The names address values already stored on devices, so a renamed key no
// longer finds its value.
const QString kConsentKey = u"orvel.telemetry.consent.v2"_s;
const QString kInstallationKey = u"orvel.telemetry.installation.v2"_s;
const QString kPendingDeletionKey = u"orvel.telemetry.pending_deletion.v2"_s;
const QString kInstalledAtKey = u"orvel.telemetry.installed_at.v1"_s;
const QString kFirstValueSentKey = u"orvel.telemetry.first_value_sent.v1"_s;

// Rows of app_settings. A withdrawal deletes the three counter rows and writes the refusal into
// the first one.
const QString kLocalConsentKey = u"telemetry_local_consent_v1"_s;
const QString kDailyCountersKey = u"telemetry_daily_counters_v1"_s;
const QString kAcknowledgedCountersKey = u"telemetry_acknowledged_counters_v2"_s;
const QString kCountersOwnerKey = u"telemetry_counters_owner_v2"_s;

// Compared exactly when read back; any other consent text in the keyring leads to undecided.
const QString kGranted = u"granted"_s;
const QString kDenied = u"denied"_s;
// Kept on the device beside a refusal: a grant was given and the keyring did not keep it.
const QString kGrantNotKept = u"grant_not_kept"_s;
// record() sends this event only through the first-value path, so it is not counted each time it
// is reported.
const QString kFirstEditorDocument = u"first_editor_document"_s;

// Milliseconds become microseconds: 1500 ms gives 1500000.
Instant localInstant(const QDateTime &time)
{
    return Instant::fromMicrosecondsSinceEpoch(time.toMSecsSinceEpoch() * 1000, false);
}

// A read the keyring does not answer counts as no value; a write or removal it does not
// answer reports false. These run on a worker thread.
std::optional<QString> readOrNothing(SecureStorage &storage, const QString &key)
{
    try {
        return storage.read(key);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool tryWrite(SecureStorage &storage, const QString &key, const QString &value)
{
    try {
        storage.write(key, value);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void tryRemove(SecureStorage &storage, const QString &key)
{
    try {
        storage.remove(key);
    } catch (const std::exception &) {
        // A failed removal is ignored; the entry is unused until the next grant replaces it.
    }
}

// The stored id when there is one, else a new one once it is stored; none when it cannot be.
std::optional<QString> ensureInstallationId(SecureStorage &storage, const std::optional<QString> &known)
{
    if (known && !known->isEmpty())
        return known;
    const std::optional<QString> stored = readOrNothing(storage, kInstallationKey);
    if (stored && !stored->isEmpty())
        return stored;
    // The id is returned only once it is written; an unstored one would be replaced by another at
    // the next start.
    const QString created = newUuidV4();
    if (!tryWrite(storage, kInstallationKey, created))
        return std::nullopt;
    return created;
}

} // namespace

// What the start-up read found, built on a worker and handed to _loaded. Without `answered`, a
// silent keyring would look the same as one that holds no consent.
struct TelemetryController::StoredConsent {
    bool answered = false; // the keyring answered the read of the consent
    std::optional<QString> consent;
    std::optional<QString> installationId; // read or created only under a stored grant
};

// The keyring's result for a grant. A stored consent without an id still ends as undecided, since
// _grantWith needs the id.
struct TelemetryController::GrantAnswer {
    bool consentStored = false;
    std::optional<QString> installationId;
};

// Result of one first-value attempt. Only an attempt with `flagWritten` records the event;
// `installedAt` is left unset when `alreadySent` is true.
struct TelemetryController::FirstValueAnswer {
    bool alreadySent = false;
    bool flagWritten = false;
    QDateTime installedAt;
};

// The network switch is read once here, so a later change does not affect this controller.
TelemetryController::TelemetryController(AppDatabase &database, SecureStorage &secureStorage, WorkerPool &workers,
                                         LocalClock now, std::optional<TelemetryUploadSetup> upload)
    : StateController(TelemetryConsentState::loading), _database(database), _workers(workers),
      _keyring(secureStorage, workers), _upload(std::move(upload)), _now(std::move(now)),
      _networkEnabled(!isNetworkDisabled())
{
    if (!_networkEnabled)
        setState(TelemetryConsentState::denied); // for the whole run
    TelemetryReporter::registerTarget(this);
    // The timer and the calls queued by _handOver are bound to _context. It is the last member
    // declared and so the first destroyed, which cancels them before the members they use are
    // gone.
    QTimer::singleShot(0, &_context, [this] { _start(); });
}

TelemetryController::~TelemetryController() { TelemetryReporter::unregisterTarget(this); }

// The reporter is detached first, so that it brings no new calls while the client closes. The
// client is null when no flush or deletion has needed one.
void TelemetryController::dispose()
{
    TelemetryReporter::unregisterTarget(this);
    if (_httpClient)
        _httpClient->close(true);
    StateController::dispose();
}

// Runs once, from the timer or from an early call, whichever comes first. It finishes on the spot
// with the network off, a refusal on the device or a database failure; otherwise the keyring's
// answer finishes it through _loaded.
void TelemetryController::_start()
{
    if (_started || isDisposed())
        return;
    _started = true;
    if (!_networkEnabled) {
        _startupDone();
        return;
    }
    bool grantNotKept = false;
    try {
        // A refusal kept on the device needs no keyring.
        const std::optional<QString> local = _database.exclusive([](SqlConnection &db) {
            db.execute(u"DELETE FROM app_settings WHERE key IN (?, ?, ?)"_s,
                       {u"telemetry_consent_v1"_s, u"telemetry_consent_v2"_s, u"telemetry_installation_v1"_s});
            return readAppSetting(db, kLocalConsentKey);
        });
        grantNotKept = local == kGrantNotKept;
        // A refusal here wins over whatever the keyring holds, so setConsent deletes this row on a
        // grant; left in place, it would deny again at the next start.
        if (local == kDenied) {
            setState(TelemetryConsentState::denied);
            _startupDone();
            return;
        }
    } catch (...) {
        // Kept rather than thrown, because the timer has no caller to catch it; _deferUntilReady
        // rethrows it to later calls.
        _startupFailure = std::current_exception();
        _startupDone();
        return;
    }
    _keyring.ask<StoredConsent>(
        [](SecureStorage &storage) {
            StoredConsent stored;
            try {
                stored.consent = storage.read(kConsentKey);
                stored.answered = true;
            } catch (const std::exception &) {
                // Read as no value; `answered` tells the keyring's silence apart.
            }
            // An empty optional does not equal a string, so no id is created when the keyring
            // holds no consent or stayed silent.
            if (stored.consent == kGranted)
                stored.installationId = ensureInstallationId(storage, std::nullopt);
            return stored;
        },
        [this, grantNotKept](const StoredConsent &stored) { _loaded(stored, grantNotKept); });
}

// The state is settled before _startupDone marks the controller ready, so deferred calls meet the
// final answer. A grant already counts app_open here; its flush finds _ready false and defers its
// pass to the end of the start-up.
void TelemetryController::_loaded(const StoredConsent &stored, bool grantNotKept)
{
    if (!isDisposed()) {
        try {
            if (stored.consent == kDenied) {
                setState(TelemetryConsentState::denied);
                writeAppSetting(_database, kLocalConsentKey, kDenied); // the next start needs no keyring
            } else if (stored.consent == kGranted) {
                _grantWith(stored.installationId);
            } else {
                // Only a silent keyring defers the question. One that answered and holds no
                // consent leads to plain undecided, even after a grant that was not kept.
                _questionDeferred = grantNotKept && !stored.answered;
                setState(TelemetryConsentState::undecided);
            }
        } catch (...) {
            _startupFailure = std::current_exception();
        }
    }
    _startupDone();
}

// _ready is set first, because a deferred call passes through _deferUntilReady again and would
// otherwise put itself back in the list. After a failed start-up that second passage rethrows the
// failure, which is swallowed call by call, so the remaining calls still run.
void TelemetryController::_startupDone()
{
    _ready = true;
    retryPendingDeletion();
    for (const std::function<void()> &call : std::exchange(_deferred, {})) {
        try {
            call();
        } catch (...) {
            // Nobody waits for a call made during the start-up; its failure has nowhere to go.
        }
    }
}

// Returns true when the call was taken over and the caller must return; the stored call enters the
// same method again later.
bool TelemetryController::_deferUntilReady(std::function<void()> call)
{
    if (_ready) {
        if (_startupFailure)
            std::rethrow_exception(_startupFailure);
        return false;
    }
    // Stored before _start, which can finish the start-up at once and run the list; a call added
    // afterwards would stay there without being run.
    _deferred.push_back(std::move(call));
    _start();
    return true;
}

void TelemetryController::_grantWith(const std::optional<QString> &installationId)
{
    // Without an id the question is asked again.
    if (!installationId) {
        setState(TelemetryConsentState::undecided);
        return;
    }
    // The id is set before the state: recordMetrics dereferences it whenever the state is granted,
    // and a listener told by setState may already count.
    _installationId = installationId;
    setState(TelemetryConsentState::granted);
    _ensureCountersOwner(*installationId);
    _record(u"app_open"_s, 1);
}

QString TelemetryController::_dateKey(const QDateTime &time) { return dateKey(localInstant(time)); }

bool TelemetryController::_counting() const
{
    return _networkEnabled && !isDisposed() && state() == TelemetryConsentState::granted;
}

// Returns false on the controller's own thread, where the caller simply goes on. From another
// thread it queues the call and returns true; when the queued call runs, the same method passes
// this check and continues.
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

// An event passes three gates in order: the right thread, a finished start-up, a granted consent.
// The thread comes first because _ready and _deferred are used without a lock.
void TelemetryController::record(const QString &event, qint64 count)
{
    if (_handOver([this, event, count] { record(event, count); }))
        return;
    if (_deferUntilReady([this, event, count] { record(event, count); }))
        return;
    if (!_counting())
        return;
    if (event == kFirstEditorDocument) {
        _tryRecordFirstValue(event);
        return;
    }
    _record(event, count);
    // Some ordinary events also mark a first value. They are counted themselves and then tried
    // under the name returned here.
    const std::optional<QString> firstValue = firstValueEventFor(event);
    if (!firstValue || count < 1)
        return;
    _tryRecordFirstValue(*firstValue);
}

// Unknown names and counts below 1 are dropped singly; the rest go into one write followed by one
// flush. First-value handling is left to record().
void TelemetryController::recordMetrics(const std::map<QString, qint64> &metrics)
{
    if (_handOver([this, metrics] { recordMetrics(metrics); }))
        return;
    if (_deferUntilReady([this, metrics] { recordMetrics(metrics); }))
        return;
    if (!_counting())
        return;
    _ensureCountersOwner(*_installationId);
    std::vector<std::pair<QString, qint64>> kept;
    for (const auto &[event, count] : metrics) {
        if (isTelemetryEvent(event) && count > 0)
            kept.emplace_back(event, count);
    }
    if (kept.empty())
        return;
    _addToToday(kept);
}

void TelemetryController::setConsent(bool granted, std::function<void()> decided, TelemetryDeletionTried deletionTried)
{
    if (_deferUntilReady([this, granted, decided, deletionTried] { setConsent(granted, decided, deletionTried); }))
        return;
    if (!_networkEnabled || isDisposed())
        return;
    _answered = true;
    // Outdates a grant still waiting for the keyring. With a grant as decision 1 and a withdrawal
    // as 2, the grant's answer arrives with 1, differs from _decision and is dropped by _granted.
    const quint64 decision = ++_decision;
    // Queued before _withdraw writes to the pending entry, which holds a single id. With A waiting
    // and B being withdrawn, this attempt reads A, then B replaces it, and the attempt after
    // _withdraw reads B.
    retryPendingDeletion();
    if (!granted) {
        _withdraw();
        retryPendingDeletion(std::move(deletionTried));
        if (decided)
            decided();
        return;
    }
    // The refusal no longer holds, whatever the keyring does with the grant.
    _database.exclusive([](SqlConnection &db) {
        db.execute(u"DELETE FROM app_settings WHERE key = ?"_s, {kLocalConsentKey});
    });
    _keyring.ask<GrantAnswer>(
        [known = _installationId](SecureStorage &storage) {
            GrantAnswer answer{.consentStored = tryWrite(storage, kConsentKey, kGranted),
                               .installationId = std::nullopt};
            // Creating an id waits for the stored consent, so a grant that was not kept leaves no
            // new id behind.
            if (answer.consentStored)
                answer.installationId = ensureInstallationId(storage, known);
            return answer;
        },
        [this, decision, decided = std::move(decided)](const GrantAnswer &answer) {
            _granted(decision, answer, decided);
        });
}

void TelemetryController::_granted(quint64 decision, const GrantAnswer &answer, const std::function<void()> &decided)
{
    if (decision != _decision || isDisposed())
        return;
    const TelemetryConsentState before = state();
    // A failure to store either the consent or the id passes no id on, and _grantWith then sets
    // undecided.
    _grantWith(answer.consentStored ? answer.installationId : std::nullopt);
    // The next start combines this mark with a silent keyring to set _questionDeferred.
    if (state() != TelemetryConsentState::granted)
        writeAppSetting(_database, kLocalConsentKey, kGrantNotKept); // no secret: only that it was not kept
    // A grant the keyring did not keep leaves the state as it was; the answer is news all the same.
    if (state() == before)
        notifyListeners();
    if (decided)
        decided();
}

void TelemetryController::_withdraw()
{
    // The state turns denied before the id is taken out below, so the granted state does not stand
    // without an id.
    setState(TelemetryConsentState::denied);
    // The server is asked to delete this installation's data by the upload that reads the
    // pending deletion.
    _keyring.tell([known = std::exchange(_installationId, std::nullopt)](SecureStorage &storage) {
        // A grant still waiting may have created an id that _installationId does not hold yet.
        // Keyring calls run one after another, so that grant's writes are done by now and this
        // read finds the id.
        const std::optional<QString> installationId = known ? known : readOrNothing(storage, kInstallationKey);
        // Written before the installation entry is removed; in the other order, an interruption
        // between the two would lose the only stored copy of the id.
        if (installationId && !installationId->isEmpty())
            tryWrite(storage, kPendingDeletionKey, *installationId);
        tryWrite(storage, kConsentKey, kDenied);
        tryRemove(storage, kInstallationKey);
    });
    _database.exclusive([](SqlConnection &db) {
        db.execute(u"DELETE FROM app_settings WHERE key IN (?, ?, ?)"_s,
                   {kDailyCountersKey, kAcknowledgedCountersKey, kCountersOwnerKey});
        writeAppSetting(db, kLocalConsentKey, kDenied);
    });
}

void TelemetryController::_ensureCountersOwner(const QString &installationId)
{
    // Counts of a former installation are never sent under a new id.
    _database.exclusive([&](SqlConnection &db) {
        // With owner A and id B, both maps are deleted and B becomes the owner; the next call
        // finds B and changes nothing.
        if (readAppSetting(db, kCountersOwnerKey) == installationId)
            return;
        db.execute(u"DELETE FROM app_settings WHERE key IN (?, ?)"_s, {kDailyCountersKey, kAcknowledgedCountersKey});
        writeAppSetting(db, kCountersOwnerKey, installationId);
    });
}

void TelemetryController::_record(const QString &event, qint64 count)
{
    // Granted always comes with an id.
    if (!isTelemetryEvent(event) || count <= 0 || !_installationId)
        return;
    _ensureCountersOwner(*_installationId);
    _addToToday({{event, count}});
}

void TelemetryController::_addToToday(const std::vector<std::pair<QString, qint64>> &counts)
{
    // Taken once for the whole batch, so counts stored around midnight land on one day.
    const QString day = _dateKey(_now());
    _database.exclusive([&](SqlConnection &db) {
        // Reading, adding and writing share one section, so no other exclusive section can change
        // the map in between and have its counts overwritten.
        TelemetryCounterMap map = readCounterMap(db, kDailyCountersKey);
        for (const auto &[event, count] : counts)
            addTelemetryCount(map, day, event, count);
        trimAndWriteCounterMap(db, kDailyCountersKey, std::move(map));
    });
    flush();
}

// Callers check _upload first, as it is dereferenced here. Uploads and deletions share the one
// client.
std::shared_ptr<HttpClient> TelemetryController::_client()
{
    if (!_httpClient)
        _httpClient = _upload->makeClient();
    return _httpClient;
}

void TelemetryController::flush()
{
    // _flushing stays true through repeated passes and while a pass waits for the start-up. Three
    // flushes during one pass set the same flag and bring one more pass, not three.
    if (_flushing) {
        _flushAgain = true;
        return;
    }
    _flushing = true;
    _runFlushPass();
}

void TelemetryController::_runFlushPass()
{
    // Cleared before the maps are read, so a count added from here on asks for another pass.
    _flushAgain = false;
    if (!_ready) {
        _deferred.push_back([this] { _runFlushPass(); });
        _start();
        return;
    }
    // A pass that ends early must still reach _flushPassDone; otherwise _flushing would stay true
    // and later flushes would only set _flushAgain.
    if (!_upload || !_counting() || !_installationId)
        return _flushPassDone();
    try {
        const QString installationId = *_installationId;
        _ensureCountersOwner(installationId);
        const TelemetryCounterMap pending = _database.exclusive([](SqlConnection &db) {
            return pendingTelemetryDays(readCounterMap(db, kDailyCountersKey), readCounterMap(db, kAcknowledgedCountersKey));
        });
        if (pending.empty())
            return _flushPassDone();
        const std::shared_ptr<HttpClient> client = _client();
        // Filled by the worker and read once it is done. An upload that throws leaves it empty, so
        // nothing is acknowledged.
        auto accepted = std::make_shared<std::optional<TelemetryCounterMap>>();
        // The worker gets copies and the shared client, and does not touch the controller's
        // members.
        _workers.run(
            [client, config = _upload->config, installationId, pending, accepted] {
                *accepted = TelemetryUploader(*client, config).upload(installationId, telemetryDeviceContext(), pending);
            },
            [this, accepted](std::exception_ptr) {
                // A failed send leaves every day pending, for the next trigger.
                try {
                    // A withdrawal during the upload has deleted the acknowledged row; this check
                    // keeps a late answer from writing it again while consent is denied.
                    if (*accepted && _counting()) {
                        _database.exclusive([&](SqlConnection &db) {
                            TelemetryCounterMap acknowledged = readCounterMap(db, kAcknowledgedCountersKey);
                            acknowledgeTelemetryDays(acknowledged, **accepted);
                            trimAndWriteCounterMap(db, kAcknowledgedCountersKey, std::move(acknowledged));
                        });
                    }
                } catch (const std::exception &) {
                    // The days stay pending; the next pass sends them again.
                }
                _flushPassDone();
            },
            &_context);
    } catch (const std::exception &) {
        _flushPassDone();
    }
}

void TelemetryController::_flushPassDone()
{
    if (_flushAgain && !isDisposed())
        return _runFlushPass();
    _flushing = false;
}

// Reads the pending id from the keyring, asks the server on a worker and removes the entry only
// after success. With the network off or after disposal it returns without telling `tried`.
void TelemetryController::retryPendingDeletion(TelemetryDeletionTried tried)
{
    if (!_networkEnabled || isDisposed())
        return;
    const auto finish = [this, tried = std::move(tried)](TelemetryDeletionOutcome outcome) {
        if (tried && !isDisposed())
            tried(outcome);
    };
    if (!_upload)
        return finish(TelemetryDeletionOutcome::nothingToDelete);
    // Lowered again on each way out, before `finish`, so that `tried` no longer finds its own
    // attempt counted in isDeleting().
    ++_deletions;
    _keyring.ask<std::optional<QString>>(
        [](SecureStorage &storage) { return readOrNothing(storage, kPendingDeletionKey); },
        [this, finish](const std::optional<QString> &pendingId) {
            if (!pendingId || pendingId->isEmpty() || isDisposed()) {
                --_deletions;
                return finish(TelemetryDeletionOutcome::nothingToDelete);
            }
            std::shared_ptr<HttpClient> client;
            try {
                client = _client();
            } catch (const std::exception &) {
                --_deletions;
                return finish(TelemetryDeletionOutcome::notDeleted);
            }
            // Stays false when deleteRemote throws, which ends the attempt as notDeleted.
            auto deleted = std::make_shared<bool>(false);
            _workers.run(
                [client, config = _upload->config, id = *pendingId, deleted] {
                    *deleted = TelemetryUploader(*client, config).deleteRemote(id);
                },
                [this, id = *pendingId, deleted, finish](std::exception_ptr) {
                    // A later withdrawal may have put another id there meanwhile; that one stays.
                    if (*deleted) {
                        _keyring.tell([id](SecureStorage &storage) {
                            if (readOrNothing(storage, kPendingDeletionKey) == id)
                                tryRemove(storage, kPendingDeletionKey);
                        });
                    }
                    --_deletions;
                    finish(*deleted ? TelemetryDeletionOutcome::deleted : TelemetryDeletionOutcome::notDeleted);
                },
                &_context);
        });
}

// An event that arrives while an attempt is running is dropped, not queued.
void TelemetryController::_tryRecordFirstValue(const QString &event)
{
    // One flag for all first-value events: only the first of them ever counts.
    if (!isTelemetryEvent(event) || _firstValueSent || _firstValueAsked)
        return;
    _firstValueAsked = true;
    // Taken when the event happens, so a slow keyring does not lengthen the minutes.
    const QDateTime now = _now();
    _keyring.ask<FirstValueAnswer>(
        [now](SecureStorage &storage) {
            FirstValueAnswer answer;
            if (readOrNothing(storage, kFirstValueSentKey) == u"true"_s) {
                answer.alreadySent = true;
                return answer;
            }
            // The only place that writes the installed-at entry.
            const std::optional<QString> stored = readOrNothing(storage, kInstalledAtKey);
            const std::optional<Instant> parsed = stored ? Instant::tryParse(*stored) : std::nullopt;
            if (parsed) {
                answer.installedAt = QDateTime::fromMSecsSinceEpoch(parsed->millisecondsSinceEpoch());
            } else {
                answer.installedAt = now;
                tryWrite(storage, kInstalledAtKey, localInstant(now).toIsoString());
            }
            // Unwritten, a later event tries again.
            answer.flagWritten = tryWrite(storage, kFirstValueSentKey, u"true"_s);
            return answer;
        },
        [this, event, now](const FirstValueAnswer &answer) {
            _firstValueAsked = false;
            _firstValueSent = answer.alreadySent || answer.flagWritten;
            // The flag is written before the event is counted, so an interruption between the two
            // loses the event instead of counting it twice.
            if (!answer.flagWritten || !_counting())
                return;
            // Whole minutes only: 179 seconds are 179000000 microseconds and give 2. When no
            // stored time could be read, installedAt equals now and gives 0, which the max below
            // raises to 1 because _record drops counts under 1.
            const qint64 minutes =
                localInstant(answer.installedAt).microsecondsUntil(localInstant(now)) / 60'000'000;
            try {
                _record(event, 1);
                _record(u"first_value_minutes"_s, std::max<qint64>(minutes, 1));
            } catch (...) {
                // A first-value event is a nicety; its failure never reaches anybody.
            }
        });
}

} // namespace orvel
