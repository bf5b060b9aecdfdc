/*
 * Runs a sync on the worker pool and turns its outcome into a published account state. A request
 * shows the busy state, takes a generation number, and hops between the UI thread and workers,
 * testing after each hop whether it still owns the screen. Two counters carry that ownership: one
 * for requests, one for actions started by callers. The editor gate advances both when it leaves
 * idle or its view epoch changes, which makes work in flight stale. The result is published under
 * the session writer, so the stored session cannot change between the check and the publication.
 */
#include "services/sync_account/sync_account_controller.h"

#include "core/utils/worker_pool.h"
#include "domain/repositories/sync_repository.h"
#include "services/editor_transition/worker_future.h"
#include "services/sync_account/ui_thread_call.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/sync_session_manager.h"

using namespace Qt::StringLiterals;

namespace orvel {

SyncAccountController::SyncAccountController(Collaborators collaborators)
    : _c(std::move(collaborators)), _state(syncAccountStates::initial()), _context(std::make_unique<QObject>())
{
}

SyncAccountController::~SyncAccountController()
{
    // Covers a controller destroyed without dispose(), which otherwise has already emptied this
    // id.
    if (_gateListener)
        _c.editorTransitions->removeListener(*_gateListener);
}

void SyncAccountController::start()
{
    // The baseline is read before listening, so the first notification is compared with real
    // values rather than the member defaults.
    _lastGatePhase = _c.editorTransitions->phase();
    _lastViewEpoch = _c.editorTransitions->viewEpoch();
    // The controller shares ownership of the coordinator, so a strong pointer in the listener
    // would form a cycle and neither would be freed. shared_from_this() also needs an existing
    // shared_ptr, which is why this is not done in the constructor.
    std::weak_ptr<SyncAccountController> weak = shared_from_this();
    _gateListener = _c.editorTransitions->addListener([weak] {
        if (const auto self = weak.lock())
            self->_onEditorGateChanged();
    });
    _initialized = _refreshMetadataOnly();
}

void SyncAccountController::dispose()
{
    // Advancing both counters makes every generation handed out so far stale.
    ++_requestGeneration;
    ++_actionGeneration;
    if (_gateListener)
        _c.editorTransitions->removeListener(*_gateListener);
    _gateListener.reset();
    ChangeNotifier::dispose();
}

bool SyncAccountController::_gateIdle() const
{
    return _c.editorTransitions->phase() == EditorTransitionPhase::idle;
}

bool SyncAccountController::_requestCurrent(qint64 generation) const
{
    return _mounted() && generation == _requestGeneration && !_attempt && _gateIdle();
}

bool SyncAccountController::_canStart() const
{
    // A sync calls this before it publishes busy; that busy phase then turns away a second call
    // until the first one ends.
    return _mounted() && !_state->recovery && _state->phase != SyncAccountPhase::loading
           && _state->phase != SyncAccountPhase::busy && _gateIdle() && !_attempt;
}

bool SyncAccountController::acceptsAction(qint64 generation) const
{
    return _mounted() && generation == _actionGeneration && _gateIdle() && !_attempt;
}

void SyncAccountController::_publish(SyncAccountStatePtr next)
{
    // Publishing the same pointer again notifies nobody, and a result arriving after disposal is
    // dropped.
    if (!_mounted() || next == _state)
        return;
    _state = std::move(next);
    notifyListeners();
}

void SyncAccountController::_publishBusy(const SyncRunProgress &progress)
{
    _publish(syncAccountStates::busy(*_state, progress));
}

void SyncAccountController::_closingCheck(qint64 generation)
{
    // Keeps a request from ending with the screen still busy. If request 5 stops because the
    // binding changed and 5 is still the latest generation, the busy state becomes a failure. If
    // request 6 has begun, nothing happens, because the state now belongs to 6.
    if (_requestCurrent(generation)
        && (_state->recovery || _state->phase == SyncAccountPhase::loading || _state->phase == SyncAccountPhase::busy))
        _fail(std::make_exception_ptr(SyncSessionSupersededException()));
}

void SyncAccountController::_fail(const std::exception_ptr &error)
{
    if (!_mounted())
        return;
    const SyncFailurePresentation presentation = SyncFailurePresentation::fromError(error);
    _recordFailure(presentation);
    _publish(syncAccountStates::failed(*_state, presentation));
}

void SyncAccountController::_recordFailure(const SyncFailurePresentation &presentation)
{
    // Not awaited; the recorder never throws and a lost line is acceptable.
    const FileSyncDiagnosticRecorder recorder = _c.diagnosticRecorder;
    // The job holds copies and not the controller, so it can outlive it.
    _c.workers->start([recorder, presentation] { recorder.record(presentation); });
}

void SyncAccountController::_track(const QString &event)
{
    if (!_c.trackEvent)
        return;
    // Tracking runs inside the sync's own try block, so an exception escaping here would report a
    // completed sync as failed.
    try {
        _c.trackEvent(event);
    } catch (...) {
    }
}

void SyncAccountController::_onEditorGateChanged()
{
    const EditorTransitionPhase phase = _c.editorTransitions->phase();
    const qint64 epoch = _c.editorTransitions->viewEpoch();
    // Only leaving idle or a new epoch invalidates work; returning to idle does not. With the
    // counter at 3, idle to busy makes it 4, and a request holding 3 can no longer publish.
    if ((_lastGatePhase == EditorTransitionPhase::idle && phase != EditorTransitionPhase::idle)
        || epoch != _lastViewEpoch) {
        ++_requestGeneration;
        ++_actionGeneration;
        if (!_attempt)
            _metadataRefreshPending = true;
    }
    _lastGatePhase = phase;
    _lastViewEpoch = epoch;
    if (phase == EditorTransitionPhase::idle && _metadataRefreshPending && !_attempt && _mounted()) {
        std::weak_ptr<SyncAccountController> weak = shared_from_this();
        // Queued, so the refresh starts after the coordinator has finished notifying. The weak
        // pointer lets the controller go away before the call is delivered.
        QMetaObject::invokeMethod(
            _context.get(),
            [weak] {
                if (const auto self = weak.lock())
                    self->_refreshMetadataOnly();
            },
            Qt::QueuedConnection);
    }
}

UiFuture<void> SyncAccountController::_offUi(std::function<void()> job)
{
    return runOffUiThread(*_c.workers, std::move(job));
}

UiFuture<void> SyncAccountController::_underWriter(std::function<void(SyncSessionWriter &)> action)
{
    SyncSessionManager *sessions = _c.sessions;
    return _offUi([sessions, action = std::move(action)] { sessions->withWriter(action); });
}

bool SyncAccountController::_publishIfCurrentLocked(SyncSessionWriter &writer, qint64 generation,
                                                    const EditorTransitionBinding &binding,
                                                    const SyncSessionSnapshot &snapshot,
                                                    const std::function<SyncAccountStatePtr()> &makeState)
{
    try {
        // A cheap early exit before the binding is read. Request state belongs to the UI thread,
        // so this worker asks there.
        if (!_onUi([&] { return _requestCurrent(generation); }))
            return false;
        if (!(_c.readBinding() == binding) || !writer.isCurrent(snapshot))
            return false;
        // Tested again in the same UI call that publishes, since the gate may have moved while the
        // binding was read. Listeners are notified while the writer is held, so one that blocks
        // the UI thread waiting for the session lock would deadlock.
        return _onUi([&] {
            if (!_requestCurrent(generation))
                return false;
            _publish(makeState());
            return true;
        });
    } catch (...) {
        return false;
    }
}

UiFuture<bool> SyncAccountController::_publishIfCurrent(qint64 generation, EditorTransitionBinding binding,
                                                        SyncSessionSnapshot snapshot,
                                                        std::function<SyncAccountStatePtr()> makeState)
{
    const auto self = shared_from_this();
    if (!_requestCurrent(generation))
        co_return false;
    bool published = false;
    try {
        {
            // Capturing by reference works because the coroutine frame holds these values and
            // stays suspended until the job ends.
            const auto work = _underWriter([&](SyncSessionWriter &writer) {
            published = _publishIfCurrentLocked(writer, generation, binding, snapshot, makeState);
        });
            co_await work;
        }
    } catch (...) {
        co_return false;
    }
    co_return published;
}

UiFuture<bool> SyncAccountController::syncNow(bool refreshMetadata) { return _syncWithCurrentOwner(refreshMetadata); }

UiFuture<bool> SyncAccountController::syncNowRequestedByUser()
{
    return _outboxActionThenSync([](SyncRepository &outbox) { outbox.releaseRetryBackoff(); }, true);
}

UiFuture<bool> SyncAccountController::_outboxActionThenSync(std::function<void(SyncRepository &)> action,
                                                            bool refreshMetadata)
{
    const auto self = shared_from_this();
    SyncRepository *repository = _c.repository;
    // The outbox change goes through the account request path, without a metadata refresh of its
    // own. If it returns false no sync starts, and the sync that follows repeats its own start
    // checks.
    const auto acting = _accountFlag(
        [repository, action](const SyncTokens &) {
            action(*repository);
            return true;
        },
        false);
    if (!co_await acting)
        co_return false;
    co_return co_await _syncWithCurrentOwner(refreshMetadata);
}

UiFuture<bool> SyncAccountController::_syncWithCurrentOwner(bool refreshMetadata)
{
    const auto self = shared_from_this();
    if (!_canStart() || !_state->account)
        co_return false;
    // Published before the first suspension, so no other request can slip in between the start
    // check and the busy state.
    _publishBusy(syncAccountStates::preparingProgress());
    const qint64 g = _nextGeneration();
    bool published = false;
    std::exception_ptr error;
    try {
        std::optional<EditorTransitionBinding> binding;
        std::optional<SyncTokens> tokens;
        {
            const auto work = _offUi([&] {
            binding = _c.readBinding();
            tokens = _c.sessions->validSession();
        });
            co_await work;
        }
        if (!_requestCurrent(g)) {
            _closingCheck(g);
            co_return false;
        }
        // The database and the stored session must name the same device and account. If the
        // database is bound to account A while the session holds B, running would mix their data,
        // so only the metadata is refreshed.
        if (binding->deviceId() != tokens->deviceId || binding->accountId() != tokens->accountId) {
            co_await _refreshMetadataOnly();
            _closingCheck(g);
            co_return false;
        }
        _track(u"sync_started"_s);
        std::weak_ptr<SyncAccountController> weak = self;
        QObject *context = _context.get();
        // Reports come from a worker and are queued to the UI thread. Publishing the result does
        // not advance the generation, so a late report still counts as current; the busy test
        // stops it from turning a finished state back to busy.
        const ProgressSink progress = [weak, context, g](const SyncRunProgress &reported) {
            QMetaObject::invokeMethod(
                context,
                [weak, g, reported] {
                    const auto controller = weak.lock();
                    if (controller && controller->_requestCurrent(g)
                        && controller->_state->phase == SyncAccountPhase::busy)
                        controller->_publishBusy(reported);
                },
                Qt::QueuedConnection);
        };
        std::optional<SyncRunResult> result;
        {
            const auto work = _offUi([&] { result = _c.runSync(progress); });
            co_await work;
        }

        std::optional<EditorTransitionBinding> after;
        std::optional<SyncSessionSnapshot> snapshot;
        if (_requestCurrent(g))
            {
                const auto work = _offUi([&] {
                after = _c.readBinding();
                snapshot = _c.sessions->readSnapshot();
            });
                co_await work;
            }
        // The order matters: when the request went stale the read above was skipped and the
        // snapshot is empty, so the first test must end the expression before it is dereferenced.
        // Tokens are compared by account and device only, so renewed token values for the same
        // owner pass.
        if (!_requestCurrent(g) || !(after == binding) || !snapshot->tokens
            || snapshot->tokens->accountId != binding->accountId() || snapshot->tokens->deviceId != binding->deviceId()) {
            _closingCheck(g);
            co_return false;
        }
        // The shown values are the fallback for whatever cannot be fetched below.
        SyncOutboxDiagnostics diagnostics = _state->diagnostics;
        std::optional<SyncAccount> account = _state->account;
        std::vector<SyncDevice> devices = _state->devices;
        const bool verify = refreshMetadata || !account;
        {
            const auto work = _offUi([&] {
            // The run has already succeeded, so a failure in either fetch keeps the old values
            // instead of failing the sync. Account and devices are assigned together after the
            // call returns, so they never come from different fetches.
            try {
                diagnostics = _c.repository->diagnostics();
            } catch (...) {
            }
            if (!verify)
                return;
            try {
                std::tie(account, devices) = _verifiedAccount(*snapshot->tokens);
            } catch (...) {
            }
        });
            co_await work;
        }
        const Instant syncedAt = _c.clock().toLocal();
        {
            const auto work = _publishIfCurrent(g, *binding, *snapshot, [&] {
            return syncAccountStates::readyWith(account, devices, diagnostics, syncedAt, result);
        });
            published = co_await work;
        }
        if (published)
            _track(u"sync_succeeded"_s);
    } catch (...) {
        error = std::current_exception();
    }
    // An error from a stale request is dropped, leaving the newer state alone.
    if (error && _requestCurrent(g)) {
        _track(u"sync_failed"_s);
        _fail(error);
    }
    // Also covers a publication refused because the binding or session changed, which raises no
    // error but would leave the busy state showing.
    _closingCheck(g);
    co_return published;
}

} // namespace orvel
