/*
 * Signs a device in by password, pairing code or confirmed registration, and starts new
 * registrations. Each route becomes an attempt run by _runAccountAttempt, whose commit callback
 * does the steps under the session writer. The steps follow a fixed order: check the source,
 * contact the server, store the new session, verify it, then activate the local repository. The
 * shared Attempt records each stage as it is reached, and the failure path reads those marks to
 * decide whether to finish the sign-in, put the old session back or report an uncertain outcome.
 */
#include "services/sync_account/sync_account_controller.h"

#include "domain/repositories/sync_repository.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

using namespace Qt::StringLiterals;

namespace orvel {

using detail::AccountAction;
using detail::AccountOutcomeUncertain;

UiFuture<bool> SyncAccountController::login(QString email, QString password)
{
    OrvelSyncTransport *transport = _c.transport;
    return _authenticateGated([transport, email, password](const QString &deviceId, const QString &deviceName) {
        return transport->login(deviceId, deviceName, email, password);
    });
}

UiFuture<bool> SyncAccountController::pair(QString pairingCode)
{
    OrvelSyncTransport *transport = _c.transport;
    return _authenticateGated([transport, code = pairingCode.trimmed()](const QString &deviceId, const QString &deviceName) {
        return transport->pair(deviceId, deviceName, code);
    });
}

// Passes two callables: the confirmation, which runs first, and a normal login with the same email
// and password, because confirming yields no tokens here.
UiFuture<bool> SyncAccountController::confirmRegistration(QString code, QString email, QString password,
                                                          QString registrationId)
{
    OrvelSyncTransport *transport = _c.transport;
    return _authenticateGated(
        [transport, email, password](const QString &deviceId, const QString &deviceName) {
            return transport->login(deviceId, deviceName, email, password);
        },
        [transport, code = code.trimmed(), registrationId = registrationId.trimmed()] {
            transport->confirmRegistration(registrationId, code);
        });
}

UiFuture<std::optional<SyncRegistration>> SyncAccountController::startRegistration(
    bool crossBorderTransferNoticeAcknowledged, QString email, QString password, bool privacyNoticeAcknowledged)
{
    const auto self = shared_from_this();
    if (!_canStart())
        co_return std::nullopt;
    // Tracked after the guard, so a press that cannot start anything is not counted.
    _track(u"signup_started"_s);
    const AttemptPtr attempt = _newAttempt(AccountAction::registration);
    OrvelSyncTransport *transport = _c.transport;
    const std::function<SyncRegistration(const QString &, const QString &)> send = [=](const QString &deviceId,
                                                                                        const QString &deviceName) {
        return transport->startRegistration(email, password, deviceId, deviceName, privacyNoticeAcknowledged,
                                            crossBorderTransferNoticeAcknowledged);
    };
    // The callback holds only a weak pointer, so the attempt does not keep the controller alive.
    // The lock succeeds because self stays in this coroutine's frame until the await below ends.
    std::weak_ptr<SyncAccountController> weak = self;
    const auto running = _runAccountAttempt<std::optional<SyncRegistration>>(
        attempt, [weak, attempt, send](EditorTransitionCommitContext context) {
            return weak.lock()->_registrationCommit(attempt, std::move(context), send);
        });
    const EditorTransitionResult<std::optional<SyncRegistration>> result = co_await running;
    if (result.status != EditorTransitionStatus::completed || !result.value)
        co_return std::nullopt;
    co_return *result.value;
}

// Attempt, context and send are taken by value, so they live in the coroutine frame while the
// writer work refers to them across the suspension.
UiFuture<std::optional<SyncRegistration>> SyncAccountController::_registrationCommit(
    AttemptPtr attempt, EditorTransitionCommitContext context,
    std::function<SyncRegistration(const QString &, const QString &)> send)
{
    const auto self = shared_from_this();
    std::optional<SyncRegistration> registration;
    {
        const auto work = _underWriter(
        [&](SyncSessionWriter &writer) { registration = _registrationSteps(*attempt, context, writer, send); });
        co_await work;
    }
    co_return registration;
}

// The repository's device must still be the one the attempt began with. sourceBinding is
// dereferenced unchecked, so it has to be set beforehand.
std::pair<QString, QString> SyncAccountController::_attemptDevice(const Attempt &a, SyncSessionWriter &writer)
{
    const QString deviceId = _c.repository->deviceId();
    if (deviceId != a.sourceBinding->deviceId())
        throw SyncSessionIdentityException();
    writer.assertDeviceAvailable(deviceId);
    return {deviceId, _resolvedDeviceName(deviceId)};
}

std::optional<SyncRegistration> SyncAccountController::_registrationSteps(
    Attempt &a, const EditorTransitionCommitContext &context, SyncSessionWriter &writer,
    const std::function<SyncRegistration(const QString &, const QString &)> &send)
{
    try {
        _checkAttemptSource(a);
        const auto [deviceId, deviceName] = _attemptDevice(a, writer);
        // Repeated because looking up the device and its name takes time; the source must still
        // hold right before the request is dispatched.
        _checkAttemptSource(a);
        _dispatch(context);
        SyncRegistration registration = send(deviceId, deviceName);
        a.remoteConfirmed = true;
        return registration;
    } catch (...) {
        _rememberFailure(a, std::current_exception());
        // If the source has changed, this throws out of the handler and the attempt is not marked
        // as settled. Only with an unchanged source does a failure become a plain nullopt.
        _checkAttemptSource(a);
        a.settledWithoutLocalChange = true;
        return std::nullopt;
    }
}

UiFuture<bool> SyncAccountController::_authenticateGated(Authenticate authenticate,
                                                         std::function<void()> confirmRegistration)
{
    const auto self = shared_from_this();
    if (!_canStart())
        co_return false;
    const AttemptPtr attempt = _newAttempt(AccountAction::authentication);
    std::weak_ptr<SyncAccountController> weak = self;
    const auto attempting = _runAccountAttempt<bool>(
        attempt, [weak, attempt, authenticate, confirmRegistration](EditorTransitionCommitContext context) {
            return weak.lock()->_signInCommit(attempt, std::move(context), authenticate, confirmRegistration);
        });
    const EditorTransitionResult<bool> result = co_await attempting;
    // Completion alone is not enough: a sign-in that failed and was undone also returns normally,
    // with authenticated still false.
    co_return result.status == EditorTransitionStatus::completed && attempt->authenticated;
}

UiFuture<bool> SyncAccountController::_signInCommit(AttemptPtr attempt, EditorTransitionCommitContext context,
                                                    Authenticate authenticate, std::function<void()> confirmRegistration)
{
    const auto self = shared_from_this();
    bool answer = false;
    {
        const auto work = _underWriter([&](SyncSessionWriter &writer) {
        answer = _signInSteps(*attempt, context, writer, authenticate, confirmRegistration);
    });
        co_await work;
    }
    co_return answer;
}

bool SyncAccountController::_signInSteps(Attempt &a, const EditorTransitionCommitContext &context,
                                         SyncSessionWriter &writer, const Authenticate &authenticate,
                                         const std::function<void()> &confirmRegistration)
{
    try {
        _checkAttemptSource(a);
        // This snapshot is both the expected value for storing the new session and the one to
        // return to on failure.
        a.sessionBefore = writer.readSnapshot();
        const auto [deviceId, deviceName] = _attemptDevice(a, writer);
        _checkAttemptSource(a);
        _dispatch(context);
        if (confirmRegistration) {
            confirmRegistration();
            // Marked at once, so that a later login failure can tell the user that the email is
            // already confirmed.
            a.registrationConfirmed = true;
            _checkAttemptSource(a);
            _dispatch(context);
        }
        // Set before the call, since a request that throws may still have reached the server.
        a.remoteDispatched = true;
        const SyncTokens tokens = authenticate(deviceId, deviceName);
        // Kept before the device check, so that tokens issued for the wrong device can still be
        // revoked in the cleanup.
        a.issuedTokens = tokens;
        if (tokens.deviceId != deviceId)
            throw SyncSessionIdentityException();
        _checkAttemptSource(a);
        _dispatch(context);
        // Set before the write: if storing throws midway, the compensation may then recognise the
        // issued session in the store as this attempt's own.
        a.tokensIssued = true;
        if (!writer.replaceIfCurrent(*a.sessionBefore, *a.issuedSession()))
            throw SyncSessionSupersededException();
        // Verified before activation, so a refused account or device leaves the local repository
        // unactivated and only the session has to be put back.
        std::tie(a.account, a.devices) = _verifiedAccount(tokens);
        _checkAttemptSource(a);
        if (!writer.isCurrent(*a.issuedSession()))
            throw SyncSessionSupersededException();
        _dispatch(context);
        a.activationStarted = true;
        try {
            _c.repository->activateForAccount(tokens.accountId);
        } catch (...) {
            // An activation that throws after taking effect counts as done if the binding already
            // shows the expected result.
            if (!_isActiveResult(a, _c.readBinding()))
                throw;
        }
        const EditorTransitionBinding binding = _c.readBinding();
        if (_isActiveResult(a, binding) && writer.isCurrent(*a.issuedSession())) {
            a.authenticated = true;
            a.resultBinding = binding;
            return true;
        }
        // Caught by the handler below, which reads the binding again and may still finish or undo
        // the attempt.
        throw AccountOutcomeUncertain();
    } catch (...) {
        _rememberFailure(a, std::current_exception());
        if (a.authenticated)
            throw;
        const EditorTransitionBinding binding = _c.readBinding();
        // The local switch has happened, so going back is no longer tried: either the issued
        // session is still stored and the sign-in succeeds, or the outcome is uncertain.
        if (a.activationStarted && _isActiveResult(a, binding)) {
            if (!writer.isCurrent(*a.issuedSession()))
                throw AccountOutcomeUncertain();
            a.authenticated = true;
            a.resultBinding = binding;
            return true;
        }
        // The binding is compared first, so the old session is not written back over a local
        // account that has changed.
        if (!(binding == a.sourceBinding) || !_compensateAuthentication(a, writer))
            throw AccountOutcomeUncertain();
        _cleanupIssuedDevice(a, writer);
        a.settledWithoutLocalChange = true;
        if (a.registrationConfirmed)
            a.failureMessage = u"E-posta doğrulandı; giriş tamamlanamadı. Yerel çalışma korunuyor. Giriş adımını "
                               u"yeniden deneyin."_s;
        return false;
    }
}

// Returns true only if the store is known to hold the earlier session, or if no snapshot was taken
// and no tokens were issued.
bool SyncAccountController::_compensateAuthentication(Attempt &a, SyncSessionWriter &writer)
{
    if (!a.sessionBefore)
        return !a.tokensIssued;
    const SyncSessionSnapshot current = writer.readSnapshot();
    // Covers failures before the new session was stored, for example a rejected password: nothing
    // was replaced, so nothing is written.
    if (current == *a.sessionBefore) {
        a.previousSessionRestored = true;
        return true;
    }
    // The old tokens without a refresh request are accepted as a start only once a restore has
    // begun on this attempt, which lets a repeated call finish it.
    const SyncSessionSnapshot beforeWithoutRequest{a.sessionBefore->tokens, std::nullopt};
    if (a.tokensIssued
        && (current == *a.issuedSession() || (a.previousSessionRestoreStarted && current == beforeWithoutRequest))) {
        a.previousSessionRestoreStarted = true;
        try {
            if (!writer.replaceIfCurrent(current, *a.sessionBefore))
                return false;
        } catch (...) {
            // The proof below decides.
        }
        // Read back whether or not the write threw, because only the stored content proves the
        // restore.
        a.previousSessionRestored = writer.readSnapshot() == *a.sessionBefore;
        return a.previousSessionRestored;
    }
    return false;
}

// Revokes the device the server registered for an abandoned sign-in. It runs after the old session
// is back, and at most once per attempt.
void SyncAccountController::_cleanupIssuedDevice(Attempt &a, SyncSessionWriter &writer)
{
    if (!a.issuedTokens || !a.sessionBefore || a.issuedDeviceCleanupStarted)
        return;
    a.issuedDeviceCleanupStarted = true;
    const std::optional<QString> previousDevice =
        a.sessionBefore->tokens ? std::optional<QString>(a.sessionBefore->tokens->deviceId) : std::nullopt;
    // When the old session uses the same device id, revoking it would cut off the session just
    // restored, so the device stays.
    if (!writer.isCurrent(*a.sessionBefore) || previousDevice == a.issuedTokens->deviceId)
        return;
    const SyncTokens issued = *a.issuedTokens;
    try {
        writer.deviceMutation(issued.deviceId, [&] {
            try {
                // A refusal of the issued token is accepted as the end of the cleanup. Other
                // errors mark it uncertain but do not throw, so the attempt still settles.
                _c.transport->revokeDevice(issued.accessToken, issued.deviceId);
            } catch (const SyncUnauthorizedException &) {
            } catch (const SyncForbiddenException &) {
            }
        });
    } catch (...) {
        a.issuedDeviceCleanupUncertain = true;
    }
}

} // namespace orvel
