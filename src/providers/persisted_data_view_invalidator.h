#pragma once

#include "providers/container/provider_ref.h"

namespace orvel {

// Refreshes every view of persisted data at once: after a database restore, after a sync
// run that touched data outside its per-type rules, and after the settings page replaced data.
void invalidatePersistedDataViews(const ProviderRef &ref);
// Every view of creator data.
void invalidateCreatorDataViews(const ProviderRef &ref);
// The values bound to the sync installation that a restore replaced.
void invalidateRestoredSyncInstallation(const ProviderRef &ref);

} // namespace orvel
