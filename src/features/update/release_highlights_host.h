#pragma once

#include "providers/container/provider_subscription.h"
#include "features/shared/onboarding/telemetry_consent_gate.h"

#include <QWidget>

namespace orvel {

class ProviderContainer;

// Shows its child and, once per host, the highlights of the running version: after the current
// frame, when highlights are on in this run, this version's are not yet seen, the first-run
// tour is completed and the usage-statistics question is answered, so the dialog never comes
// over the tour or the consent question. Marks them seen when the dialog has closed.
class ReleaseHighlightsHost : public QWidget {
public:
    ReleaseHighlightsHost(const ProviderContainer &container, QWidget *child, QWidget *parent = nullptr);

private:
    void _evaluate();
    void _show();

    const ProviderContainer &_container;
    bool _scheduled = false;
    ProviderSubscription _highlights;
    ProviderSubscription _tour;
    TelemetryConsentGate _consent;
};

} // namespace orvel
