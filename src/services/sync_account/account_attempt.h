#pragma once

#include "core/errors/errors.h"
#include "services/editor_transition/editor_database_restore.h"
#include "services/editor_transition/editor_transition_types.h"
#include "services/sync_account/sync_account_state.h"
#include "sync/session/sync_session_snapshot.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvel::detail {

enum class AccountAction {
    authentication,
    registration,
    claim,
    changePassword,
    resetPassword,
    revokeDevice,
    logout,
    deleteAccount,
    localSignOut,
};

// Thrown when the local result of an account attempt cannot be proven: the editor transition then
// stays in recovery instead of guessing. Never shown by itself.
class AccountOutcomeUncertain : public OrvelError {
public:
    AccountOutcomeUncertain() : OrvelError(QStringLiteral("Hesap geçişinin yerel sonucu doğrulanamadı.")) {}
};

// One account operation that may change who owns the local data or the stored session, from its
// start to its proven outcome. Its flags only ever go from false to true, so a retry never repeats
// a step that ran. The flags are written inside the session writer on a worker thread and read on
// the UI thread after that work has returned.
struct AccountAttempt {
    AccountAction action;
    SyncAccountStatePtr stateBefore;

    std::shared_ptr<TransitionSyncPause> syncPause;
    std::optional<int> publicationListener;
    std::optional<UiFuture<void>> finishing;
    std::optional<EditorTransitionBinding> sourceBinding;
    std::optional<EditorTransitionBinding> resultBinding;
    std::optional<SyncSessionSnapshot> sessionBefore;
    std::optional<SyncTokens> issuedTokens;
    std::optional<SyncAccount> account;
    std::vector<SyncDevice> devices;
    std::optional<SyncFailurePresentation> failure;
    std::optional<QString> failureMessage;
    std::optional<EditorTransitionStatus> transitionStatus;
    std::optional<QString> targetDeviceId;

    bool transitionRunning = true;
    bool finished = false;
    bool settledWithoutLocalChange = false;
    bool registrationConfirmed = false;
    bool remoteDispatched = false;
    bool remoteConfirmed = false;
    bool remoteRejected = false;
    bool tokensIssued = false;
    bool activationStarted = false;
    bool authenticated = false;
    bool previousSessionRestoreStarted = false;
    bool previousSessionRestored = false;
    bool issuedDeviceCleanupStarted = false;
    bool issuedDeviceCleanupUncertain = false;
    bool detachStarted = false;
    bool detached = false;
    bool sessionClearStarted = false;
    bool sessionCleared = false;
    bool continueLocally = false;
    bool endsLocalSession = false;

    AccountAttempt(AccountAction action, SyncAccountStatePtr stateBefore)
        : action(action), stateBefore(std::move(stateBefore))
    {
    }

    bool localComplete() const { return sessionCleared && (action != AccountAction::deleteAccount || detached); }
    bool allowLocalExit() const
    {
        if (action == AccountAction::authentication || remoteConfirmed || remoteRejected || !remoteDispatched)
            return false;
        return endsLocalSession;
    }
    SyncAccountRecoveryInfo recoveryInfo() const;
    // The session of the issued tokens as the sign-in stored it.
    std::optional<SyncSessionSnapshot> issuedSession() const
    {
        if (!issuedTokens)
            return std::nullopt;
        return SyncSessionSnapshot{issuedTokens, std::nullopt};
    }
};

} // namespace orvel::detail
