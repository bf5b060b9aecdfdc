#pragma once

#include "core/utils/change_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/worker_pool.h"
#include "services/editor_transition/editor_database_restore.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/sync_account/account_attempt.h"
#include "services/sync_account/sync_account_state.h"
#include "services/sync_account/ui_thread_call.h"
#include "sync/failures/file_sync_diagnostic_recorder.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

class OrvelSyncTransport;
class SyncRepository;
class SyncSessionManager;
class SyncSessionWriter;

// The one object behind every account screen and the scheduling host. Its state is published as
// a new immutable object each time; screens watch it and call its operations.
//
// One request at a time: a request starts only while the controller is idle, takes a fresh
// generation and publishes only while that generation is current, the editors are idle, no
// account attempt runs, and the database binding and the stored session are still the ones it
// started from (checked under the session lock). A stale request finishes its work silently.
//
// UI thread only; the blocking work (the server, the session store, the database) runs on the
// worker pool. Made with std::make_shared: work in flight keeps the controller alive.
class SyncAccountController : public ChangeNotifier, public std::enable_shared_from_this<SyncAccountController> {
public:
    using State = SyncAccountState;
    using BindingReader = std::function<EditorTransitionBinding()>; // blocks; any thread
    using ProgressSink = std::function<void(const SyncRunProgress &)>;
    // One sync run of the authenticated coordinator; blocks, called on a worker thread. The
    // progress sink may be called from that thread.
    using SyncRunner = std::function<SyncRunResult(const ProgressSink &)>;
    using TrackEvent = std::function<void(const QString &)>;
    using DeviceNameResolver = std::function<QString(const QString &deviceId)>;

    struct Collaborators {
        SyncRunner runSync;
        TransitionSyncPauseStarter pauseSync;
        QString fallbackDeviceName;
        FileSyncDiagnosticRecorder diagnosticRecorder;
        std::shared_ptr<EditorTransitionCoordinator> editorTransitions;
        BindingReader readBinding;
        SyncRepository *repository;
        SyncSessionManager *sessions;
        TrackEvent trackEvent;
        OrvelSyncTransport *transport;
        WorkerPool *workers;
        DeviceNameResolver resolveDeviceName;
        Clock clock = systemClock;
    };

    explicit SyncAccountController(Collaborators collaborators);
    ~SyncAccountController() override;

    // Publishes the initial state, listens to the editor gate and starts the first metadata
    // refresh. Called once, right after construction.
    void start();
    void dispose() override;

    const SyncAccountState &state() const { return *_state; }
    SyncAccountStatePtr statePointer() const { return _state; }
    qint64 actionGeneration() const { return _actionGeneration; }
    bool acceptsAction(qint64 generation) const;
    // Done once the first metadata refresh has ended.
    UiFuture<void> initialized() const { return *_initialized; }

    UiFuture<bool> syncNow(bool refreshMetadata = true);
    UiFuture<bool> syncNowRequestedByUser();

    UiFuture<bool> login(QString email, QString password);
    UiFuture<bool> pair(QString pairingCode);
    UiFuture<bool> confirmRegistration(QString code, QString email, QString password, QString registrationId);
    UiFuture<std::optional<SyncRegistration>> startRegistration(bool crossBorderTransferNoticeAcknowledged,
                                                                QString email, QString password,
                                                                bool privacyNoticeAcknowledged);

    UiFuture<void> refreshAccount();
    UiFuture<std::optional<SyncPairingCode>> createPairingCode();
    UiFuture<bool> requestEmailVerification();
    UiFuture<bool> confirmEmailVerification(QString code);
    UiFuture<bool> purgeRevokedDevice(QString deviceId);
    UiFuture<bool> exportAccount(QString destination);
    UiFuture<std::optional<std::vector<SyncAccountAuditEvent>>> loadAuditEvents();
    UiFuture<bool> retryFailedChanges();
    UiFuture<bool> requestPasswordReset(QString email);

    UiFuture<bool> claim(QString email, QString password);
    UiFuture<bool> changePassword(QString currentPassword, QString newPassword);
    UiFuture<bool> confirmPasswordReset(QString code, QString email, QString newPassword);
    UiFuture<bool> revokeDevice(QString deviceId);
    UiFuture<bool> logout();
    UiFuture<bool> deleteAccount(QString password);
    UiFuture<void> prepareSignInAfterFailure();

    UiFuture<bool> continueLocallyAfterUnknownResult();
    UiFuture<bool> retryAccountRecovery();

private:
    using Attempt = detail::AccountAttempt;
    using AttemptPtr = std::shared_ptr<Attempt>;
    using Authenticate = std::function<SyncTokens(const QString &deviceId, const QString &deviceName)>;
    using RemoteRequest = std::function<void(const std::optional<SyncTokens> &)>;
    template <class T>
    using TokenAction = std::function<T(const SyncTokens &)>;

    // Generations, the idle test and publication.
    bool _mounted() const { return !isDisposed(); }
    bool _gateIdle() const;
    bool _requestCurrent(qint64 generation) const;
    bool _canStart() const;
    qint64 _nextGeneration() { return ++_requestGeneration; }
    void _publish(SyncAccountStatePtr next);
    void _publishBusy(const SyncRunProgress &progress);
    void _closingCheck(qint64 generation);
    // Under the session writer (a worker thread): publishes through `makeState` when the request
    // is still current and the binding and session are still the given ones.
    bool _publishIfCurrentLocked(SyncSessionWriter &writer, qint64 generation, const EditorTransitionBinding &binding,
                                 const SyncSessionSnapshot &snapshot, const std::function<SyncAccountStatePtr()> &makeState);
    UiFuture<bool> _publishIfCurrent(qint64 generation, EditorTransitionBinding binding, SyncSessionSnapshot snapshot,
                                     std::function<SyncAccountStatePtr()> makeState);
    void _fail(const std::exception_ptr &error);
    void _recordFailure(const SyncFailurePresentation &presentation);
    void _track(const QString &event);
    void _onEditorGateChanged();

    // Off the UI thread, and back onto it from there.
    UiFuture<void> _offUi(std::function<void()> job);
    UiFuture<void> _underWriter(std::function<void(SyncSessionWriter &)> action);
    template <class Work>
    auto _onUi(Work &&work)
    {
        // The pool may be draining on the UI thread (the program closes): the job then gives up.
        WorkerPool *const workers = _c.workers;
        return callOnThreadOf(*_context, std::forward<Work>(work), [workers] { return workers->isWaitedFor(); });
    }

    UiFuture<bool> _syncWithCurrentOwner(bool refreshMetadata);
    // An account request that changes the outbox, followed by a sync run when it succeeded.
    UiFuture<bool> _outboxActionThenSync(std::function<void(SyncRepository &)> action, bool refreshMetadata);

    // Metadata and account requests.
    UiFuture<void> _refreshMetadataOnly();
    std::pair<SyncAccount, std::vector<SyncDevice>> _verifiedAccount(const SyncTokens &tokens);
    void _publishCurrentDeviceName(const SyncTokens &tokens);
    QString _resolvedDeviceName(const QString &deviceId);
    template <class T>
    UiFuture<std::optional<T>> _accountMetadataAction(TokenAction<T> action, bool refresh = false);
    UiFuture<bool> _accountFlag(TokenAction<bool> action, bool refresh);

    // Account attempts.
    AttemptPtr _newAttempt(detail::AccountAction action) const;
    template <class T>
    UiFuture<EditorTransitionResult<T>> _runAccountAttempt(
        AttemptPtr attempt, std::function<UiFuture<T>(EditorTransitionCommitContext)> commit);
    UiFuture<EditorTransitionBinding> _attemptBinding(AttemptPtr attempt);
    void _onPublication(const AttemptPtr &attempt);
    void _showAccountRecovery(const AttemptPtr &attempt);
    UiFuture<void> _finishAccountAttempt(AttemptPtr attempt);
    UiFuture<EditorTransitionRecoveryDecision> _reconcileAccountAttempt(AttemptPtr attempt);
    void _checkAttemptSource(const Attempt &attempt);
    bool _isActiveResult(const Attempt &attempt, const EditorTransitionBinding &binding) const;
    bool _isDetachedResult(const Attempt &attempt, const EditorTransitionBinding &binding) const;
    void _rememberFailure(Attempt &attempt, const std::exception_ptr &error) const;
    void _dispatch(const EditorTransitionCommitContext &context);

    UiFuture<bool> _authenticateGated(Authenticate authenticate, std::function<void()> confirmRegistration = {});
    UiFuture<bool> _signInCommit(AttemptPtr attempt, EditorTransitionCommitContext context, Authenticate authenticate,
                                 std::function<void()> confirmRegistration);
    UiFuture<std::optional<SyncRegistration>> _registrationCommit(
        AttemptPtr attempt, EditorTransitionCommitContext context,
        std::function<SyncRegistration(const QString &, const QString &)> send);
    // The installation's device id, proven to be the attempt's, and the name it goes by.
    std::pair<QString, QString> _attemptDevice(const Attempt &attempt, SyncSessionWriter &writer);
    bool _signInSteps(Attempt &attempt, const EditorTransitionCommitContext &context, SyncSessionWriter &writer,
                      const Authenticate &authenticate, const std::function<void()> &confirmRegistration);
    bool _compensateAuthentication(Attempt &attempt, SyncSessionWriter &writer);
    void _cleanupIssuedDevice(Attempt &attempt, SyncSessionWriter &writer);
    std::optional<SyncRegistration> _registrationSteps(Attempt &attempt, const EditorTransitionCommitContext &context,
                                                       SyncSessionWriter &writer,
                                                       const std::function<SyncRegistration(const QString &, const QString &)> &send);

    UiFuture<bool> _credentialActionGated(detail::AccountAction action, RemoteRequest remote,
                                          std::optional<QString> targetDeviceId = std::nullopt);
    UiFuture<bool> _credentialCommit(AttemptPtr attempt, EditorTransitionCommitContext context, RemoteRequest remote);
    bool _credentialSteps(Attempt &attempt, const EditorTransitionCommitContext &context, SyncSessionWriter &writer,
                          const RemoteRequest &remote);
    void _finishLocalTail(Attempt &attempt, SyncSessionWriter &writer);

    Collaborators _c;
    SyncAccountStatePtr _state;
    // Queued calls from worker threads land here, on the UI thread.
    std::unique_ptr<QObject> _context;
    std::optional<UiFuture<void>> _initialized;
    AttemptPtr _attempt;
    qint64 _requestGeneration = 0;
    qint64 _actionGeneration = 0;
    bool _metadataRefreshPending = true;
    EditorTransitionPhase _lastGatePhase = EditorTransitionPhase::idle;
    qint64 _lastViewEpoch = 0;
    std::optional<int> _gateListener;
    std::mutex _deviceNameMutex;
    std::optional<QString> _publishedDeviceName;
};

} // namespace orvel
