/*
 * Keeps the account details shown in the UI in step with the sync server and runs single
 * token-based requests such as pairing codes, email checks and exports. A flow takes a generation
 * number on the UI side, does its blocking work through _offUi or _underWriter, and carries on
 * only while _requestCurrent accepts that number. Server answers count only if the editor binding
 * and the stored session still match those the run started from. Results reach the UI by
 * publishing a new state, failures by _fail. The refresh can also sign the user out when the
 * server refuses the session.
 */
#include "services/sync_account/sync_account_controller.h"

#include "domain/repositories/sync_repository.h"
#include "services/sync_account/ui_thread_call.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/session/sync_session_manager.h"
#include "sync/transport/orvel_sync_transport.h"

using namespace Qt::StringLiterals;

namespace orvel {

// What a failed refresh does once it has looked at the session again.
enum class RefreshOutcome { nothing, signOut, fail };

namespace {

// An exception_ptr can only be examined by rethrowing it, and classes derived from E match too.
// The pointer must not be null, so callers test the error first.
template <class E>
bool isA(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

UiFuture<void> SyncAccountController::refreshAccount() { return _refreshMetadataOnly(); }

// A resolver that throws and a name that is blank after trimming both give the fallback, so a
// naming problem does not fail the caller.
QString SyncAccountController::_resolvedDeviceName(const QString &deviceId)
{
    try {
        const QString name = _c.resolveDeviceName(deviceId).trimmed();
        return name.isEmpty() ? _c.fallbackDeviceName : name;
    } catch (...) {
        return _c.fallbackDeviceName;
    }
}

// On worker threads; a stale run's verification may still be under way beside a new one.
void SyncAccountController::_publishCurrentDeviceName(const SyncTokens &tokens)
{
    const QString name = _resolvedDeviceName(tokens.deviceId);
    {
        // The mutex covers only the comparison and later the store, not the request between them,
        // so a slow server does not hold up another worker here. Two runs may therefore send the
        // same name twice.
        const std::lock_guard guard(_deviceNameMutex);
        if (name == _publishedDeviceName)
            return;
    }
    try {
        _c.transport->updateCurrentDeviceName(tokens.accessToken, name);
        // Stored only once the server call has returned; recording it earlier would make a failed
        // update look published and stop the retry.
        const std::lock_guard guard(_deviceNameMutex);
        _publishedDeviceName = name;
    } catch (...) {
        // Tried again at the next verification.
    }
}

// Throws unless the server's account and device list both agree with the tokens, so a returned
// pair can be published as this session's data.
std::pair<SyncAccount, std::vector<SyncDevice>> SyncAccountController::_verifiedAccount(const SyncTokens &tokens)
{
    SyncAccount account = _c.transport->account(tokens.accessToken);
    // The name goes out before the device list is requested, so that the list can already carry
    // it.
    _publishCurrentDeviceName(tokens);
    std::vector<SyncDevice> devices = _c.transport->devices(tokens.accessToken);
    const auto isThisDevice = [&](const SyncDevice &device) {
        return device.isCurrent && device.deviceId == tokens.deviceId && !device.revokedAt;
    };
    // Exactly one unrevoked entry must be this device: a count of 0 (absent or revoked) and a
    // count of 2 (duplicate) are both identity failures.
    if (account.accountId != tokens.accountId || std::ranges::count_if(devices, isThisDevice) != 1)
        throw SyncSessionIdentityException();
    return {std::move(account), std::move(devices)};
}

// Reads the binding, validates the session, then asks the server, checking the generation between
// the stages. Errors are collected and handled after the try block, because a handler cannot use
// co_await.
UiFuture<void> SyncAccountController::_refreshMetadataOnly()
{
    const auto self = shared_from_this();
    if (!_mounted() || !_gateIdle() || _attempt)
        co_return;
    // Cleared only after the guard, so a call turned away there leaves a pending refresh pending.
    _metadataRefreshPending = false;
    const qint64 g = _nextGeneration();

    std::optional<EditorTransitionBinding> binding;
    // These two record how far the run got: before is the session as first read, validated the one
    // that holds the tokens validSession returned. The failure path chooses its answer by which of
    // them is set.
    std::optional<SyncSessionSnapshot> before;
    std::optional<SyncSessionSnapshot> validated;
    std::exception_ptr error;
    try {
        {
            const auto work = _offUi([&] { binding = _c.readBinding(); });
            co_await work;
        }
        if (_requestCurrent(g)) {
            std::optional<SyncTokens> tokens;
            {
                const auto work = _underWriter([&](SyncSessionWriter &writer) {
                before = writer.readSnapshot();
                tokens = writer.validSession();
                // Read a second time because the snapshot must hold the very tokens just returned;
                // later steps compare the store against it.
                const SyncSessionSnapshot read = writer.readSnapshot();
                if (read.tokens != tokens)
                    throw SyncSessionSupersededException();
                validated = read;
            });
                co_await work;
            }
            if (_requestCurrent(g)) {
                if (binding->deviceId() != tokens->deviceId)
                    throw SyncSessionIdentityException();
                // A session of another account is a state to show, not an error, whereas a
                // different device id throws.
                if (binding->accountId() != tokens->accountId) {
                    {
                        const auto work = _publishIfCurrent(g, *binding, *validated,
                                                            [] { return syncAccountStates::ownerMismatch(); });
                        co_await work;
                    }
                } else {
                    std::optional<std::pair<SyncAccount, std::vector<SyncDevice>>> verified;
                    // Starts from the diagnostics already on show, so a failed outbox read keeps
                    // those and does not spoil a successful verification.
                    SyncOutboxDiagnostics diagnostics = _state->diagnostics;
                    {
                        const auto work = _offUi([&] {
                        verified = _verifiedAccount(*tokens);
                        try {
                            diagnostics = _c.repository->diagnostics();
                        } catch (...) {
                        }
                    });
                        co_await work;
                    }
                    if (_requestCurrent(g))
                        {
                            // The builder reads _state when it runs, so the last sync time and
                            // result are those of that moment, not of the start of the refresh.
                            const auto work = _publishIfCurrent(g, *binding, *validated, [&] {
                            return syncAccountStates::readyWith(verified->first, verified->second, diagnostics,
                                                                _state->lastSyncedAt, _state->lastResult);
                        });
                            co_await work;
                        }
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }

    // An error from a superseded run is dropped, since a newer run now owns the state.
    if (error && _requestCurrent(g)) {
        if (!binding) {
            _fail(std::make_exception_ptr(SyncSessionException(u"Yerel hesap bağlantısı okunamadı."_s)));
        } else if (!validated && !before) {
            // With neither snapshot there is nothing to compare the store with, so the session is
            // left alone and the error is only shown.
            _fail(error);
        } else {
            const SyncSessionSnapshot observed = validated ? *validated : *before;
            const bool forbidden = isA<SyncForbiddenException>(error);
            const bool refused = isA<SyncUnauthorizedException>(error) || isA<SyncSessionIdentityException>(error)
                                 || isA<SyncSessionExpiredException>(error);
            // Forbidden ends the session only if it came before validation finished. Thrown by
            // validSession, validated is empty and the session is cleared; thrown by the later
            // account request, validated is set and the outcome is a plain failure.
            const bool clearSession = refused || isA<SyncSessionMissingException>(error) || (forbidden && !validated);
            RefreshOutcome outcome = RefreshOutcome::nothing;
            std::exception_ptr writerError;
            try {
                {
                    const auto work = _underWriter([&](SyncSessionWriter &writer) {
                    // The writer may have been waited for, so generation and binding are checked
                    // again before the session is touched. Returning early leaves the outcome at
                    // nothing, and no state is published.
                    if (!_onUi([&] { return _requestCurrent(g); }) || !(_c.readBinding() == *binding))
                        return;
                    const SyncSessionSnapshot current = writer.readSnapshot();
                    // Covers a session that was emptied while validation failed: before still has
                    // tokens, the store has neither tokens nor a refresh request. The snapshots
                    // differ, yet the run goes on and signs out instead of treating this as
                    // someone else's change.
                    const bool alreadyCleared = !validated && (forbidden || refused) && !current.tokens
                                                && !current.refreshRequestId;
                    if (!(current == observed) && !alreadyCleared)
                        return;
                    if (clearSession && current.tokens) {
                        try {
                            // False means the store no longer holds the snapshot just read, so the
                            // newer session is kept.
                            if (!writer.replaceIfCurrent(current, SyncSessionSnapshot{}))
                                return;
                        } catch (...) {
                            // A throwing write may still have taken effect. If the empty session
                            // is in place the clearing counts as done; otherwise the error goes on
                            // to writerError.
                            if (!writer.isCurrent(SyncSessionSnapshot{}))
                                throw;
                        }
                    }
                    outcome = clearSession ? RefreshOutcome::signOut : RefreshOutcome::fail;
                });
                    co_await work;
                }
            } catch (...) {
                writerError = std::current_exception();
            }
            if (writerError) {
                if (_requestCurrent(g))
                    _fail(std::make_exception_ptr(
                        SyncSessionException(u"Güvenli oturum okunamadı; yerel veri korunuyor."_s)));
            } else if (_requestCurrent(g) && outcome == RefreshOutcome::signOut) {
                // An identity failure carries its message into the signed-out state; the other
                // refusals sign out without one.
                if (isA<SyncSessionIdentityException>(error)) {
                    const SyncFailurePresentation presentation = SyncFailurePresentation::fromError(error);
                    _publish(syncAccountStates::signedOut(presentation.message(), presentation));
                } else {
                    _publish(syncAccountStates::signedOut());
                }
            } else if (_requestCurrent(g) && outcome == RefreshOutcome::fail) {
                _fail(error);
            }
        }
    }
    _closingCheck(g);
}

// Runs one server request with validated tokens under the session writer. The result is nullopt if
// the controller cannot start, no account is loaded, the request was superseded or an error
// occurred; in the last case _fail has shown the error if the run was still current.
template <class T>
UiFuture<std::optional<T>> SyncAccountController::_accountMetadataAction(TokenAction<T> action, bool refresh)
{
    const auto self = shared_from_this();
    if (!_canStart() || !_state->account)
        co_return std::nullopt;
    _publishBusy(syncAccountStates::preparingProgress());
    const qint64 g = _nextGeneration();
    std::optional<T> value;
    std::exception_ptr error;
    try {
        std::optional<EditorTransitionBinding> binding;
        {
            const auto work = _offUi([&] { binding = _c.readBinding(); });
            co_await work;
        }
        {
            const auto work = _underWriter([&](SyncSessionWriter &writer) {
            if (!_onUi([&] { return _requestCurrent(g); }) || !(_c.readBinding() == *binding))
                return;
            const SyncTokens tokens = writer.validSession();
            const SyncSessionSnapshot snapshot = writer.readSnapshot();
            // Binding, returned tokens and stored snapshot must all agree, so the action cannot
            // run for an account other than the one open locally.
            if (tokens.accountId != binding->accountId() || tokens.deviceId != binding->deviceId()
                || snapshot.tokens != tokens)
                throw SyncSessionIdentityException();
            // Last check before the request leaves, as validating the session may have taken time.
            if (!_onUi([&] { return _requestCurrent(g); }))
                return;
            T answer = action(tokens);
            // An answer that arrives after the generation, binding or session has changed is
            // dropped. The caller then gets nullopt although the action did run.
            if (!_onUi([&] { return _requestCurrent(g); }) || !(_c.readBinding() == *binding)
                || !writer.isCurrent(snapshot))
                return;
            // State and value are set in one step on the UI thread, so a value exists only if the
            // ready state was published with it.
            _onUi([&] {
                if (!_requestCurrent(g))
                    return;
                _publish(syncAccountStates::ready(*_state));
                value = std::move(answer);
            });
        });
            co_await work;
        }
        // Waits until the writer work has ended, because the refresh enters the writer itself and
        // takes a generation of its own.
        if (value && refresh && _requestCurrent(g))
            co_await _refreshMetadataOnly();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && _requestCurrent(g))
        _fail(error);
    _closingCheck(g);
    co_return value;
}

// Folds nullopt into false, so false covers a request that was not started, was superseded or
// failed.
UiFuture<bool> SyncAccountController::_accountFlag(TokenAction<bool> action, bool refresh)
{
    const auto self = shared_from_this();
    const std::optional<bool> answer = co_await _accountMetadataAction<bool>(std::move(action), refresh);
    co_return answer.value_or(false);
}

UiFuture<std::optional<SyncPairingCode>> SyncAccountController::createPairingCode()
{
    // The pointer is copied so that the action does not capture the controller; the transport has
    // to outlive the running request.
    OrvelSyncTransport *transport = _c.transport;
    return _accountMetadataAction<SyncPairingCode>(
        [transport](const SyncTokens &tokens) { return transport->createPairingCode(tokens.accessToken); });
}

UiFuture<bool> SyncAccountController::requestEmailVerification()
{
    OrvelSyncTransport *transport = _c.transport;
    return _accountFlag(
        [transport](const SyncTokens &tokens) {
            transport->requestEmailVerification(tokens.accessToken);
            // Reached only if the transport did not throw, which is what makes true mean success.
            return true;
        },
        true);
}

UiFuture<bool> SyncAccountController::confirmEmailVerification(QString code)
{
    OrvelSyncTransport *transport = _c.transport;
    return _accountFlag(
        [transport, code = code.trimmed()](const SyncTokens &tokens) {
            transport->confirmEmailVerification(tokens.accessToken, code);
            return true;
        },
        true);
}

UiFuture<bool> SyncAccountController::purgeRevokedDevice(QString deviceId)
{
    OrvelSyncTransport *transport = _c.transport;
    return _accountFlag(
        [transport, deviceId](const SyncTokens &tokens) {
            // Compared inside the action because this device's id comes with the tokens. The throw
            // happens before any request and reaches the user through _fail.
            if (deviceId == tokens.deviceId)
                throw SyncSessionException(u"Geçerli cihaz bu işlemle kaldırılamaz."_s);
            transport->purgeRevokedDevice(tokens.accessToken, deviceId);
            return true;
        },
        true);
}

UiFuture<bool> SyncAccountController::exportAccount(QString destination)
{
    OrvelSyncTransport *transport = _c.transport;
    return _accountFlag(
        [transport, destination](const SyncTokens &tokens) {
            transport->downloadAccountExport(tokens.accessToken, destination);
            return true;
        },
        false);
}

// An empty list is an answer without events; nullopt means that no answer was accepted.
UiFuture<std::optional<std::vector<SyncAccountAuditEvent>>> SyncAccountController::loadAuditEvents()
{
    OrvelSyncTransport *transport = _c.transport;
    return _accountMetadataAction<std::vector<SyncAccountAuditEvent>>(
        [transport](const SyncTokens &tokens) { return transport->accountAuditEvents(tokens.accessToken); });
}

UiFuture<bool> SyncAccountController::retryFailedChanges()
{
    // The dead letters are pending again before the run, so it pushes them at once.
    return _outboxActionThenSync([](SyncRepository &outbox) { outbox.retryDeadLetters(); }, false);
}

// Works without tokens, so it needs neither the session writer nor a loaded account, only
// _canStart.
UiFuture<bool> SyncAccountController::requestPasswordReset(QString email)
{
    const auto self = shared_from_this();
    if (!_canStart())
        co_return false;
    _publishBusy(syncAccountStates::preparingProgress());
    const qint64 g = _nextGeneration();
    std::exception_ptr error;
    try {
        OrvelSyncTransport *transport = _c.transport;
        {
            const auto work = _offUi([transport, email = email.trimmed()] { transport->requestPasswordReset(email); });
            co_await work;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // A superseded request reports false and leaves the state to the newer run, even if the server
    // accepted it.
    if (!_requestCurrent(g))
        co_return false;
    if (error) {
        _fail(error);
        co_return false;
    }
    _publish(syncAccountStates::ready(*_state));
    co_return true;
}

} // namespace orvel
