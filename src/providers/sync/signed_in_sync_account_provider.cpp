/*
 * Narrows the sync account state to the signed-in id by listening to the account controller and
 * publishing only that field.
 */
#include "providers/sync/signed_in_sync_account_provider.h"

#include "providers/sync/sync_account_providers.h"
#include "services/sync_account/sync_account_controller.h"

namespace orvel {
namespace {

std::optional<QString> accountIdOf(const SyncAccountState &state)
{
    return state.account ? std::optional<QString>(state.account->accountId) : std::nullopt;
}

} // namespace

// The base is initialised before _account, so the state is read while the parameter still holds
// the pointer.
SignedInSyncAccountId::SignedInSyncAccountId(std::shared_ptr<SyncAccountController> account)
    : StateController(accountIdOf(account->state())), _account(std::move(account))
{
    _listener = _account->addListener([this] { _follow(); });
}

void SignedInSyncAccountId::dispose()
{
    // The listener captures a bare this, so it has to go before the controller is disposed.
    _account->removeListener(_listener);
    StateController::dispose();
}

void SignedInSyncAccountId::_follow()
{
    const SyncAccountState &state = _account->state();
    if (state.phase != SyncAccountPhase::loading)
        setState(accountIdOf(state));
}

const ControllerProvider<SignedInSyncAccountId> signedInSyncAccountIdProvider(
    "signedInSyncAccountIdProvider", [](ProviderRef &ref) {
        return std::make_shared<SignedInSyncAccountId>(ref.watchController(syncAccountControllerProvider));
    });

} // namespace orvel
