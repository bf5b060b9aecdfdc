/*
 * Builds a chain of wrapper widgets from the inside out, each taking the one before it as its
 * content, and returns the outermost.
 */
#include "app/startup/primary_window_hosts.h"

#include "core/platform/network_switch.h"
#include "features/onboarding/app_tour_host.h"
#include "features/onboarding/telemetry_consent_host.h"
#include "features/update/release_highlights_host.h"
#include "sync/config/sync_account_config.h"
#include "ui/sync/sync_lifecycle_host.h"

namespace orvel {

QWidget *withPrimaryWindowHosts(const ProviderContainer &container, int windowId, QWidget *home)
{
    if (windowId != 0)
        return home;
    // With sync and network both on, the order from outside is tour, highlights, consent, sync,
    // home.
    QWidget *inner = SyncAccountConfig::enabled() ? new SyncLifecycleHost(container, home) : home;
    if (!isNetworkDisabled())
        inner = new TelemetryConsentHost(container, inner);
    return new AppTourHost(container, new ReleaseHighlightsHost(container, inner));
}

} // namespace orvel
