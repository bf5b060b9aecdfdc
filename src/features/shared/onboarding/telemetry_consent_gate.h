#pragma once

#include "providers/container/provider_subscription.h"

#include <functional>

namespace orvel {

class ProviderContainer;

// What the first-run dialogs wait for: the usage-statistics question is answered. With the
// network switched off nothing is asked, so it counts as answered from the start; otherwise
// once the telemetry consent is granted or denied, or the user answered in this run (a grant
// the keyring could not keep stays undecided, and the first run goes on all the same), or the
// question waits for a keyring that did not keep an earlier grant.
// `changed` hears each new consent state and each answer.
class TelemetryConsentGate {
public:
    TelemetryConsentGate(const ProviderContainer &container, std::function<void()> changed);

    bool isSettled() const;

private:
    const ProviderContainer &_container;
    bool _networkDisabled;
    ProviderSubscription _subscription;
};

} // namespace orvel
