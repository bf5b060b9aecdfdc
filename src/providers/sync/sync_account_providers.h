#pragma once

#include "providers/container/controller_provider.h"
#include "services/sync_account/sync_account_controller.h"

namespace orvel {

// The account controller over the whole sync stack: transport, session store and manager, the
// apply store, the engine and the authenticated coordinator, built in one body and only in a run
// with sync switched on. Watched by the scheduling host, the status button, the account card and
// the recovery host; a restore invalidates it.
extern const ControllerProvider<SyncAccountController> syncAccountControllerProvider;

} // namespace orvel
