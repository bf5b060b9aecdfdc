/*
 * Tells whether the first run may go on past the telemetry question. Each isSettled call reads the
 * current state afresh, and the subscription calls `changed` so the owner knows when to ask again.
 */
#include "features/shared/onboarding/telemetry_consent_gate.h"

#include "providers/container/provider_container.h"
#include "providers/telemetry/telemetry_providers.h"
#include "core/platform/network_switch.h"

namespace orvel {

// Keeps a reference, so the container has to outlive the gate. With the network off there is no
// subscription and `changed` is never called.
TelemetryConsentGate::TelemetryConsentGate(const ProviderContainer &container, std::function<void()> changed)
    : _container(container), _networkDisabled(isNetworkDisabled())
{
    if (!_networkDisabled)
        _subscription = container.listen(telemetryControllerProvider,
                                         [changed = std::move(changed)](TelemetryConsentState) { changed(); });
}

bool TelemetryConsentGate::isSettled() const
{
    const TelemetryController &controller = *_container.controller(telemetryControllerProvider);
    return _networkDisabled || isTelemetryConsentSettled(_container.read(telemetryControllerProvider))
           || controller.isAnsweredInThisRun() || controller.isQuestionDeferred();
}

} // namespace orvel
