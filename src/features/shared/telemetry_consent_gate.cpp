/*
 * Decides whether the telemetry consent question still stands open, and reports controller changes
 * to its owner.
 */
#include "features/shared/telemetry_consent_gate.h"

#include "providers/container/provider_container.h"
#include "providers/telemetry/telemetry_providers.h"
#include "core/platform/network_switch.h"

namespace orvel {

TelemetryConsentGate::TelemetryConsentGate(const ProviderContainer &container, std::function<void()> changed)
    : _container(container), _networkDisabled(isNetworkDisabled())
{
    // With the network disabled there is no subscription, so changed never runs; isSettled is
    // already true then and stays so.
    if (!_networkDisabled)
        _subscription = container.listen(telemetryControllerProvider,
                                         [changed = std::move(changed)](TelemetryConsentState) { changed(); });
}

bool TelemetryConsentGate::isSettled() const
{
    // The order matters: a disabled network answers before the controller's provider is read.
    return _networkDisabled || isTelemetryConsentSettled(_container.read(telemetryControllerProvider))
           || _container.controller(telemetryControllerProvider)->isAnsweredInThisRun();
}

} // namespace orvel
