/*
 * Runs the account operations that may change the stored session or the owner of the local data,
 * each as one attempt inside an editor transition. Credential actions pass through
 * _credentialActionGated and _runAccountAttempt to _credentialSteps, which works under the session
 * writer. When the outcome is not proven, _reconcileAccountAttempt compares what is stored with
 * the attempt's flags. _finishAccountAttempt releases the sync pause and publishes the result. The
 * shared attempt carries the flags between these steps, so a retry goes on where the last try
 * stopped.
 */
#include "services/sync_account/sync_account_controller.h"

#include "domain/repositories/sync_repository.h"
#include "services/sync_account/ui_thread_call.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

using namespace Qt::StringLiterals;

namespace orvel {

using detail::AccountAction;
using detail::AccountOutcomeUncertain;

namespace {

// The stored state that counts as signed out: _finishLocalTail writes it and later compares
// against it.
const SyncSessionSnapshot kEmptySession{};

bool isEmptySession(const SyncSessionSnapshot &snapshot) { return snapshot == kEmptySession; }

} // namespace

SyncAccountController::AttemptPtr SyncAccountController::_newAttempt(AccountAction action) const
{
    return std::make_shared<Attempt>(action, _state);
}

void SyncAccountController::_dispatch(const EditorTransitionCommitContext &context)
{
    // The commit steps run on a worker, so the mark is carried over to the UI thread.
    _onUi([&] { context.markMutationDispatched(); });
}

void SyncAccountController::_checkAttemptSource(const Attempt &attempt)
{
    // An attempt without a recorded source fails here too, since an empty optional is not equal to
    // any binding.
    if (!(_c.readBinding() == attempt.sourceBinding))
        throw SyncSessionSupersededException();
}

// Proves that a sign-in took effect locally: device and database generation are unchanged, and
// both the account and the local binding now name the account of the issued tokens. A generation
// that went from 4 to 5 proves nothing about this attempt and answers false.
bool SyncAccountController::_isActiveResult(const Attempt &attempt, const EditorTransitionBinding &binding) const
{
    if (!attempt.sourceBinding || !attempt.issuedTokens)
        return false;
    const QString &accountId = attempt.issuedTokens->accountId;
    return binding.deviceId() == attempt.sourceBinding->deviceId()
           && binding.databaseGeneration() == attempt.sourceBinding->databaseGeneration()
           && binding.accountId() == accountId && binding.localBindingAccountId() == accountId;
}

// Proves a detach: the account is gone while the local binding still names it, so a source of A
// and A has become none and A. A source without an account cannot have been detached.
bool SyncAccountController::_isDetachedResult(const Attempt &attempt, const EditorTransitionBinding &binding) const
{
    if (!attempt.sourceBinding || !attempt.sourceBinding->accountId())
        return false;
    return binding.deviceId() == attempt.sourceBinding->deviceId()
           && binding.databaseGeneration() == attempt.sourceBinding->databaseGeneration() && !binding.accountId()
           && binding.localBindingAccountId() == attempt.sourceBinding->accountId();
}

void SyncAccountController::_rememberFailure(Attempt &attempt, const std::exception_ptr &error) const
{
    attempt.failure = SyncFailurePresentation::fromError(error);
}

// Starts an attempt and sees it through to its published result. If the transition ends in
// recovery, the attempt stays the current one with its listener and sync pause in place, and a
// later retry ends it through _onPublication.
template <class T>
UiFuture<EditorTransitionResult<T>> SyncAccountController::_runAccountAttempt(
    AttemptPtr attempt, std::function<UiFuture<T>(EditorTransitionCommitContext)> commit)
{
    const auto self = shared_from_this();
    _attempt = attempt;
    _nextGeneration();
    // The pause begins here, _attemptBinding and _reconcileAccountAttempt wait until it is joined,
    // and _finishAccountAttempt releases it.
    attempt->syncPause = _c.pauseSync();
    _publishBusy(syncAccountStates::preparingProgress());
    // The callbacks hold the controller weakly, so a registered listener does not keep it alive;
    // self does that while this coroutine runs.
    std::weak_ptr<SyncAccountController> weak = self;
    attempt->publicationListener = _c.editorTransitions->addListener([weak, attempt] {
        if (const auto controller = weak.lock())
            controller->_onPublication(attempt);
    });
    const auto transition = _c.editorTransitions->run<T>(
        std::move(commit), [weak, attempt] { return weak.lock()->_attemptBinding(attempt); },
        [](const EditorTransitionBinding &) { return UiFuture<void>::ready(); },
        [weak, attempt] { return weak.lock()->_reconcileAccountAttempt(attempt); });
    const EditorTransitionResult<T> result = co_await transition;
    attempt->transitionStatus = result.status;
    attempt->transitionRunning = false;
    if (result.status == EditorTransitionStatus::recoveryRequired) {
        _showAccountRecovery(attempt);
        co_return result;
    }
    // There is one finishing future per attempt. _onPublication and retryAccountRecovery look at
    // the same one, so the result is not published twice.
    if (!attempt->finishing)
        attempt->finishing = _finishAccountAttempt(attempt);
    co_await *attempt->finishing;
    co_return result;
}

// Sign-in and registration run their attempts from their own file.
template UiFuture<EditorTransitionResult<bool>> SyncAccountController::_runAccountAttempt<bool>(
    AttemptPtr, std::function<UiFuture<bool>(EditorTransitionCommitContext)>);
template UiFuture<EditorTransitionResult<std::optional<SyncRegistration>>>
SyncAccountController::_runAccountAttempt<std::optional<SyncRegistration>>(
    AttemptPtr, std::function<UiFuture<std::optional<SyncRegistration>>(EditorTransitionCommitContext)>);

// Reads the current binding for the transition, after the pause has joined so that no running sync
// is still at work. The first read becomes the attempt's source; later reads leave that source
// alone.
UiFuture<EditorTransitionBinding> SyncAccountController::_attemptBinding(AttemptPtr attempt)
{
    const auto self = shared_from_this();
    co_await attempt->syncPause->joined();
    std::optional<EditorTransitionBinding> binding;
    {
        // The worker writes into the local through a reference, so the coroutine must wait for the
        // job before it leaves this scope.
        const auto work = _offUi([&] { binding = _c.readBinding(); });
        co_await work;
    }
    if (!attempt->sourceBinding)
        attempt->sourceBinding = binding;
    // Once a result has been proven, a different binding means that something else changed the
    // data since, and the attempt can no longer vouch for it.
    if (attempt->resultBinding && !(*binding == *attempt->resultBinding))
        throw AccountOutcomeUncertain();
    co_return *binding;
}

void SyncAccountController::_onPublication(const AttemptPtr &attempt)
{
    // During the first run _runAccountAttempt finishes the attempt itself. This path serves an
    // attempt that went into recovery and whose gate has become idle again.
    if (!attempt->transitionRunning && !attempt->finished && _gateIdle() && !attempt->finishing)
        attempt->finishing = _finishAccountAttempt(attempt);
}

void SyncAccountController::_showAccountRecovery(const AttemptPtr &attempt)
{
    if (_mounted() && _attempt == attempt)
        _publish(syncAccountStates::recovering(attempt->recoveryInfo()));
}

UiFuture<void> SyncAccountController::_finishAccountAttempt(AttemptPtr attempt)
{
    const auto self = shared_from_this();
    if (attempt->finished)
        co_return;
    // Set before the first suspension, so a second call returns at once and a late reconciliation
    // decides nothing.
    attempt->finished = true;
    if (attempt->publicationListener)
        _c.editorTransitions->removeListener(*attempt->publicationListener);
    // Released before the test for the current attempt, because an attempt that was replaced must
    // give up its pause as well.
    attempt->syncPause->release();
    if (_attempt != attempt)
        co_return;
    _attempt.reset();
    if (!_mounted() || !_gateIdle())
        co_return;

    const Attempt &a = *attempt;
    if (a.authenticated) {
        const qint64 g = _requestGeneration;
        // The diagnostics are an extra: when reading them throws, those from before the attempt
        // are shown and the sign-in still counts.
        SyncOutboxDiagnostics diagnostics = a.stateBefore->diagnostics;
        {
            const auto work = _offUi([&] {
            try {
                diagnostics = _c.repository->diagnostics();
            } catch (...) {
            }
        });
            co_await work;
        }
        bool published = false;
        if (a.resultBinding)
            {
                const auto work = _publishIfCurrent(g, *a.resultBinding, *a.issuedSession(), [&] {
                return syncAccountStates::readyWith(a.account, a.devices, diagnostics, a.stateBefore->lastSyncedAt,
                                                    a.stateBefore->lastResult);
            });
                published = co_await work;
            }
        // If the proven result could not be published and no newer request has begun, the metadata
        // is refreshed instead, so the busy state does not stay.
        if (!published && _requestCurrent(g))
            co_await _refreshMetadataOnly();
        co_return;
    }
    // Asks continueLocally before the action, so that a deletion closed locally without an answer
    // is not reported as confirmed by the server.
    if (a.localComplete()) {
        _publish(syncAccountStates::signedOut(
            a.continueLocally ? u"Bulut bağlantısı bu cihazda kapatıldı. Yerel veriler korunuyor; sunucudaki işlemin "
                                u"sonucu doğrulanmış değil."_s
            : a.action == AccountAction::deleteAccount ? u"Sunucunun silme onayı alındı. Yerel veriler bu cihazda korunuyor."_s
                                                       : u"Bu cihazdaki oturum kapatıldı. Yerel verileriniz korunuyor."_s));
        co_return;
    }
    // A claim, or revoking another device, leaves the local session in place, so reloading the
    // metadata is enough.
    if (a.remoteConfirmed
        && (a.action == AccountAction::claim || (a.action == AccountAction::revokeDevice && !a.endsLocalSession))) {
        co_await _refreshMetadataOnly();
        co_return;
    }
    // _credentialSteps accepts a password reset only without stored tokens, so signed out is the
    // true state afterwards.
    if (a.remoteConfirmed && a.action == AccountAction::resetPassword) {
        _publish(syncAccountStates::signedOut(u"Parola yenilendi. Yeni parolanızla giriş yapın."_s));
        co_return;
    }
    if (a.remoteConfirmed && a.action == AccountAction::registration) {
        _publish(syncAccountStates::signedOut(u"Doğrulama kodu e-posta adresinize gönderildi."_s));
        co_return;
    }
    QString message;
    // The first reason that applies gives the message: the transition's own refusal, then the
    // attempt's text, then the remembered error, then a general sentence. The note on device
    // cleanup is added to whichever was chosen.
    if (a.transitionStatus == EditorTransitionStatus::blocked)
        message = u"Açık düzenleme henüz güvenle kaydedilemedi. Düzenlemeyi tamamlayıp yeniden deneyin; mevcut "
                  u"çalışma korunuyor."_s;
    else if (a.transitionStatus == EditorTransitionStatus::busy)
        message = u"Başka bir hesap veya yedek işlemi sürüyor. Yeni istek gönderilmedi."_s;
    else if (a.failureMessage)
        message = *a.failureMessage;
    else if (a.failure)
        message = a.failure->message();
    else
        message = u"Hesap işlemi tamamlanamadı. Yerel çalışma korunuyor."_s;
    if (a.issuedDeviceCleanupUncertain)
        message += u" Bu girişe ait cihaz temizliğinin sonucu doğrulanamadı; bu cihaz için yeni oturum açılmadı."_s;
    // Builds on the state from before the attempt, since the current one is the busy state
    // published at its start.
    SyncAccountState next = *syncAccountStates::ready(*a.stateBefore);
    next.phase = SyncAccountPhase::failure;
    next.message = message;
    next.failure = a.failure;
    if (a.failure)
        _recordFailure(*a.failure);
    _publish(std::make_shared<const SyncAccountState>(std::move(next)));
}

// Decides what the transition may do after an unproven outcome, using the stored binding and
// session and not a new account request for the action. Paths that prove nothing leave the default
// decision, and the recovery notice is shown again.
UiFuture<EditorTransitionRecoveryDecision> SyncAccountController::_reconcileAccountAttempt(AttemptPtr attempt)
{
    using Action = EditorTransitionRecoveryAction;
    const auto self = shared_from_this();
    if (attempt->finished)
        co_return EditorTransitionRecoveryDecision{};
    co_await attempt->syncPause->joined();
    EditorTransitionRecoveryDecision decision;
    try {
        {
            const auto work = _underWriter([&](SyncSessionWriter &writer) {
            Attempt &a = *attempt;
            const EditorTransitionBinding binding = _c.readBinding();
            // Another device or database generation is not the data this attempt began with, so
            // nothing is concluded from it.
            if (!a.sourceBinding || binding.deviceId() != a.sourceBinding->deviceId()
                || binding.databaseGeneration() != a.sourceBinding->databaseGeneration())
                return;
            if (a.action == AccountAction::authentication) {
                if (a.activationStarted && _isActiveResult(a, binding)) {
                    // The binding alone is not enough: the issued session must be the stored one
                    // too, or the sign-in stays undecided.
                    if (writer.isCurrent(*a.issuedSession())) {
                        a.authenticated = true;
                        a.resultBinding = binding;
                        decision = {Action::retireAndRebind, binding};
                    }
                } else if (binding == *a.sourceBinding && _compensateAuthentication(a, writer)) {
                    // Reached only while the binding is still the source and
                    // _compensateAuthentication has answered true. The owner did not change, so
                    // the editors may resume on the same binding.
                    _cleanupIssuedDevice(a, writer);
                    a.settledWithoutLocalChange = true;
                    decision = {Action::resumeVerifiedSameOwner, binding};
                }
                return;
            }
            if (a.endsLocalSession) {
                // The local end goes ahead when the server confirmed, when no server is involved,
                // or when the user chose to go on locally. If _finishLocalTail throws, the catch
                // below shows the recovery notice.
                if (a.remoteConfirmed || a.action == AccountAction::localSignOut || a.continueLocally) {
                    _finishLocalTail(a, writer);
                    const EditorTransitionBinding after = _c.readBinding();
                    // A logout leaves the binding equal to the source, so the editors resume. A
                    // deletion detaches the account, so the binding differs and they must be
                    // rebound.
                    decision = {after == *a.sourceBinding ? Action::resumeVerifiedSameOwner : Action::retireAndRebind,
                                after};
                }
                return;
            }
            // This also covers an action that failed before endsLocalSession was set, because
            // remoteDispatched is then still false. The binding must be unchanged in each case.
            if ((a.settledWithoutLocalChange || !a.remoteDispatched || a.remoteConfirmed) && binding == *a.sourceBinding)
                decision = {Action::resumeVerifiedSameOwner, binding};
        });
            co_await work;
        }
    } catch (...) {
        _showAccountRecovery(attempt);
        co_return EditorTransitionRecoveryDecision{};
    }
    if (decision.action == Action::unresolved)
        _showAccountRecovery(attempt);
    co_return decision;
}

UiFuture<bool> SyncAccountController::continueLocallyAfterUnknownResult()
{
    // Offered only after a request was sent, got neither confirmation nor refusal, and would have
    // ended the local session. A running retry is excluded because the worker may be reading the
    // flag set below.
    if (!_attempt || !_attempt->allowLocalExit()
        || _c.editorTransitions->phase() != EditorTransitionPhase::recoveryRequired
        || _c.editorTransitions->isRetrying())
        return UiFuture<bool>::ready(false);
    // With this flag _finishLocalTail accepts a deletion that the server has not confirmed.
    _attempt->continueLocally = true;
    return retryAccountRecovery();
}

UiFuture<bool> SyncAccountController::retryAccountRecovery()
{
    const auto self = shared_from_this();
    // Keeps its own pointer, because finishing the attempt during the retry resets _attempt and
    // its future must still be awaited.
    const AttemptPtr attempt = _attempt;
    if (!attempt || _c.editorTransitions->phase() != EditorTransitionPhase::recoveryRequired)
        co_return false;
    const bool retried = co_await _c.editorTransitions->retryRecovery();
    if (attempt->finishing)
        co_await *attempt->finishing;
    co_return retried;
}

// --- credential actions -------------------------------------------------------------------------

UiFuture<bool> SyncAccountController::_credentialActionGated(AccountAction action, RemoteRequest remote,
                                                             std::optional<QString> targetDeviceId)
{
    const auto self = shared_from_this();
    if (!_canStart())
        co_return false;
    const AttemptPtr attempt = _newAttempt(action);
    // Kept apart from the request so that _credentialSteps can tell whether the device to revoke
    // is this one.
    attempt->targetDeviceId = std::move(targetDeviceId);
    std::weak_ptr<SyncAccountController> weak = self;
    const auto attempting = _runAccountAttempt<bool>(
        attempt, [weak, attempt, remote](EditorTransitionCommitContext context) {
            return weak.lock()->_credentialCommit(attempt, std::move(context), remote);
        });
    const EditorTransitionResult<bool> result = co_await attempting;
    // The value is tested as well as the status, because a refused request ends its commit
    // normally with false.
    co_return result.status == EditorTransitionStatus::completed && result.value == true;
}

UiFuture<bool> SyncAccountController::_credentialCommit(AttemptPtr attempt, EditorTransitionCommitContext context,
                                                        RemoteRequest remote)
{
    const auto self = shared_from_this();
    // The worker fills this local and reads context and remote by reference; all of them live in
    // this coroutine until the job has been awaited.
    bool answer = false;
    {
        const auto work = _underWriter(
            [&](SyncSessionWriter &writer) { answer = _credentialSteps(*attempt, context, writer, remote); });
        co_await work;
    }
    co_return answer;
}

// Carries out one credential action under the session writer. True means that it took effect,
// false that it was settled without a local change; an exception leaves the outcome open for
// reconciliation.
bool SyncAccountController::_credentialSteps(Attempt &a, const EditorTransitionCommitContext &context,
                                             SyncSessionWriter &writer, const RemoteRequest &remote)
{
    try {
        _checkAttemptSource(a);
        SyncSessionSnapshot snapshot = writer.readSnapshot();
        std::optional<SyncTokens> tokens = snapshot.tokens;
        if (a.action == AccountAction::resetPassword) {
            if (tokens)
                throw SyncSessionException(u"Parola kurtarmadan önce bu cihazdaki oturumu kapatın."_s);
        } else if (a.action != AccountAction::localSignOut) {
            tokens = writer.validSession();
            // Read again after validSession, so that sessionBefore is the stored state holding
            // exactly these tokens. A difference means that the session was replaced in between.
            snapshot = writer.readSnapshot();
            if (snapshot.tokens != tokens)
                throw SyncSessionSupersededException();
            // The tokens must belong to the device and account of the source binding, or the
            // request would act for another identity.
            if (a.sourceBinding->deviceId() != tokens->deviceId || a.sourceBinding->accountId() != tokens->accountId)
                throw SyncSessionIdentityException();
        }
        a.sessionBefore = snapshot;
        // Fixed before anything is sent, because allowLocalExit and the reconciliation depend on
        // it. With tokens for device D1, revoking D1 ends the local session and revoking D2 does
        // not.
        a.endsLocalSession = a.action == AccountAction::deleteAccount || a.action == AccountAction::logout
                             || a.action == AccountAction::changePassword || a.action == AccountAction::localSignOut
                             || (a.action == AccountAction::revokeDevice && tokens
                                 && a.targetDeviceId == tokens->deviceId);
        // The last check before the dispatch: up to here a stale source or session can stop the
        // action with nothing sent.
        _checkAttemptSource(a);
        if (!writer.isCurrent(snapshot))
            throw SyncSessionSupersededException();
        _dispatch(context);
        if (remote) {
            // Set before the call, so a logout that times out is left as dispatched but not
            // confirmed, which is what the recovery notice and the local exit look for.
            a.remoteDispatched = true;
            // Only these two exceptions count as a refusal by the server. Others pass through to
            // the outer catch with the outcome unknown.
            const auto send = [&] {
                try {
                    remote(tokens);
                    a.remoteConfirmed = true;
                } catch (const SyncUnauthorizedException &) {
                    a.remoteRejected = true;
                    _rememberFailure(a, std::current_exception());
                } catch (const SyncForbiddenException &) {
                    a.remoteRejected = true;
                    _rememberFailure(a, std::current_exception());
                }
            };
            if (a.action == AccountAction::claim) {
                send();
            } else {
                // Names the device the mutation concerns: the one to revoke, else the session's
                // own. A password reset has neither a target nor tokens and takes the device of
                // the source binding.
                const QString device = a.targetDeviceId ? *a.targetDeviceId
                                       : tokens         ? tokens->deviceId
                                                        : a.sourceBinding->deviceId();
                writer.deviceMutation(device, send);
            }
            if (a.remoteRejected) {
                _checkAttemptSource(a);
                if (!writer.isCurrent(snapshot))
                    throw AccountOutcomeUncertain();
                // A refusal is a clear answer, so the attempt is settled and the local session
                // stays as it was.
                a.settledWithoutLocalChange = true;
                return false;
            }
        }
        if (a.endsLocalSession) {
            _finishLocalTail(a, writer);
        } else {
            _checkAttemptSource(a);
            if (!writer.isCurrent(snapshot))
                throw AccountOutcomeUncertain();
        }
        return true;
    } catch (...) {
        _rememberFailure(a, std::current_exception());
        // Passed on when a session-ending request was sent and not refused, or when detaching or
        // clearing had begun. A logout that times out is thrown on; a claim that times out answers
        // false with its failure remembered, since the local session was not touched.
        if ((a.remoteDispatched && !a.remoteRejected && a.endsLocalSession) || a.detachStarted || a.sessionClearStarted)
            throw;
        _checkAttemptSource(a);
        a.settledWithoutLocalChange = true;
        return false;
    }
}

// Closes the local side in a fixed order: detach the data for a deletion, clear the session, then
// prove both. Each step sets its started flag before acting and its done flag once proven, so a
// repeated call can tell its own earlier work from a foreign change.
void SyncAccountController::_finishLocalTail(Attempt &a, SyncSessionWriter &writer)
{
    if (!a.sessionBefore || !a.sourceBinding)
        throw AccountOutcomeUncertain();
    const bool deletion = a.action == AccountAction::deleteAccount;
    // A deletion is left out here, because its own detach from an earlier try may already have
    // changed the binding.
    if (!deletion)
        _checkAttemptSource(a);
    if (deletion) {
        // An unconfirmed deletion is detached only after the user chose to go on locally.
        if (!a.remoteConfirmed && !a.continueLocally)
            throw AccountOutcomeUncertain();
        // An earlier try may have detached the data and failed before noting it; the stored
        // binding shows that, and the detach is not run again.
        if (a.detachStarted && _isDetachedResult(a, _c.readBinding()))
            a.detached = true;
        if (!a.detached) {
            if (!(_c.readBinding() == *a.sourceBinding) || !writer.isCurrent(*a.sessionBefore))
                throw AccountOutcomeUncertain();
            a.detachStarted = true;
            try {
                _c.repository->detachFromAccount(*a.sourceBinding->accountId());
            } catch (...) {
                // An exception does not prove that nothing was stored, so the binding decides
                // whether the detach took effect.
                if (!_isDetachedResult(a, _c.readBinding()))
                    throw;
            }
            if (!_isDetachedResult(a, _c.readBinding()))
                throw AccountOutcomeUncertain();
            a.detached = true;
        }
        if (!_isDetachedResult(a, _c.readBinding()))
            throw AccountOutcomeUncertain();
    }
    if (!a.sessionCleared) {
        const SyncSessionSnapshot current = writer.readSnapshot();
        // An empty store counts as this attempt's own work only if a clear had been started.
        // Otherwise it is compared with sessionBefore like any other state, so a foreign sign-out
        // is noticed.
        if (!(a.sessionClearStarted && isEmptySession(current))) {
            if (!(current == *a.sessionBefore))
                throw AccountOutcomeUncertain();
            a.sessionClearStarted = true;
            bool replaced = false;
            try {
                replaced = writer.replaceIfCurrent(*a.sessionBefore, kEmptySession);
            } catch (...) {
                // As with the detach, the store is asked after an exception: if it is empty, the
                // replacement went through.
                if (!isEmptySession(writer.readSnapshot()))
                    throw;
                replaced = true;
            }
            if (!replaced || !writer.isCurrent(kEmptySession))
                throw AccountOutcomeUncertain();
        }
        a.sessionCleared = true;
    }
    // Both results are read once more at the end, even when the flags skipped the steps. From then
    // on _attemptBinding accepts only the binding recorded here.
    const EditorTransitionBinding binding = _c.readBinding();
    if (writer.isCurrent(kEmptySession)
        && (deletion ? _isDetachedResult(a, binding) : binding == *a.sourceBinding)) {
        a.resultBinding = binding;
        return;
    }
    throw AccountOutcomeUncertain();
}

UiFuture<bool> SyncAccountController::claim(QString email, QString password)
{
    // The request runs later on a worker, so it takes copies of the pointer and the texts. It
    // reads the tokens without a check because _credentialSteps obtains them from validSession
    // first.
    OrvelSyncTransport *transport = _c.transport;
    return _credentialActionGated(AccountAction::claim, [transport, email, password](const std::optional<SyncTokens> &t) {
        transport->claimAccount(t->accessToken, email, password);
    });
}

UiFuture<bool> SyncAccountController::changePassword(QString currentPassword, QString newPassword)
{
    OrvelSyncTransport *transport = _c.transport;
    return _credentialActionGated(AccountAction::changePassword,
                                  [transport, currentPassword, newPassword](const std::optional<SyncTokens> &t) {
                                      transport->changePassword(t->accessToken, currentPassword, newPassword);
                                  });
}

UiFuture<bool> SyncAccountController::confirmPasswordReset(QString code, QString email, QString newPassword)
{
    // Code and e-mail lose surrounding spaces, so " 123 " is sent as "123", while the password
    // goes out exactly as typed. The tokens are ignored, as a reset runs without a session.
    OrvelSyncTransport *transport = _c.transport;
    return _credentialActionGated(
        AccountAction::resetPassword,
        [transport, code = code.trimmed(), email = email.trimmed(), newPassword](const std::optional<SyncTokens> &) {
            transport->confirmPasswordReset(code, email, newPassword);
        });
}

UiFuture<bool> SyncAccountController::revokeDevice(QString deviceId)
{
    // The device id is handed over twice: to the request, and as the target that decides whether
    // the local session ends too.
    OrvelSyncTransport *transport = _c.transport;
    return _credentialActionGated(
        AccountAction::revokeDevice,
        [transport, deviceId](const std::optional<SyncTokens> &t) { transport->revokeDevice(t->accessToken, deviceId); },
        deviceId);
}

UiFuture<bool> SyncAccountController::logout()
{
    // Logging out revokes the session's own device on the server. No target is needed, because the
    // action itself marks the local session as ending.
    OrvelSyncTransport *transport = _c.transport;
    return _credentialActionGated(AccountAction::logout, [transport](const std::optional<SyncTokens> &t) {
        transport->revokeDevice(t->accessToken, t->deviceId);
    });
}

UiFuture<bool> SyncAccountController::deleteAccount(QString password)
{
    // Once the request is confirmed, _finishLocalTail detaches the local data from the account
    // before it clears the session.
    OrvelSyncTransport *transport = _c.transport;
    return _credentialActionGated(AccountAction::deleteAccount, [transport, password](const std::optional<SyncTokens> &t) {
        transport->deleteAccount(t->accessToken, password);
    });
}

UiFuture<void> SyncAccountController::prepareSignInAfterFailure()
{
    const auto self = shared_from_this();
    // With an empty request nothing is sent, and the steps go straight to clearing the local
    // session. The answer is dropped; the published state tells how it went.
    co_await _credentialActionGated(AccountAction::localSignOut, {});
}

} // namespace orvel
