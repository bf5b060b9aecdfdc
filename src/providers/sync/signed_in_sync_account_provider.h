#pragma once

#include "core/utils/state_controller.h"
#include "providers/container/controller_provider.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvel {

class SyncAccountController;

// The id of the account the sync controller is signed in to (none while signed out), and
// nothing else of its state: it tells its listeners only when that id changes, so a value bound
// to the account is not rebuilt by every progress step, refresh or message the controller
// publishes. While the controller is still loading it keeps what it knew before.
class SignedInSyncAccountId final : public StateController<std::optional<QString>> {
public:
    explicit SignedInSyncAccountId(std::shared_ptr<SyncAccountController> account);
    void dispose() override;

private:
    void _follow();

    std::shared_ptr<SyncAccountController> _account;
    int _listener = 0;
};

// Built over `syncAccountControllerProvider`, so only in a run with sync switched on.
extern const ControllerProvider<SignedInSyncAccountId> signedInSyncAccountIdProvider;

} // namespace orvel
