#pragma once

#include "providers/container/provider_subscription.h"

namespace orvel {

class ProviderContainer;
class WorkspaceFeatureSwitches;

// Puts the stored creator switch on both workspace switches, now and after every change of
// it: collaborations are offered exactly when the creator workspace is. The switches follow
// while the subscription lives.
[[nodiscard]] ProviderSubscription followCreatorFeature(const ProviderContainer &container,
                                                        WorkspaceFeatureSwitches &switches);

} // namespace orvel
