/*
 * Applies the stored creator value once, then again on each change. The listener holds the
 * switches by reference, so they must outlive the returned subscription, and dropping that
 * subscription ends the updates.
 */
#include "app/shell/workspace_feature_feed.h"

#include "providers/container/provider_container.h"
#include "providers/shell/shell_providers.h"
#include "ui/workspace/workspace_feature_switches.h"

namespace orvel {
namespace {

void apply(WorkspaceFeatureSwitches &switches, bool creator)
{
    switches.set({.creator = creator, .collaboration = creator});
}

} // namespace

ProviderSubscription followCreatorFeature(const ProviderContainer &container, WorkspaceFeatureSwitches &switches)
{
    apply(switches, container.read(creatorFeatureProvider));
    return container.listen(creatorFeatureProvider, [&switches](bool creator) { apply(switches, creator); });
}

} // namespace orvel
