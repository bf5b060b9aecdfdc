#pragma once

#include "providers/container/provider_subscription.h"
#include "features/shared/onboarding/telemetry_consent_gate.h"

#include <QWidget>

namespace orvel {

class ProviderContainer;

// Shows its child and, once per host, the first-run tour:
// after the current frame, when the tour is pending and the usage-statistics question is
// answered. The tour is stored as completed once it has closed, finished or skipped; a host
// destroyed while the tour is open stores nothing, so it comes again on the next start.
class AppTourHost : public QWidget {
public:
    AppTourHost(const ProviderContainer &container, QWidget *child, QWidget *parent = nullptr);

private:
    void _evaluate();
    void _show();

    const ProviderContainer &_container;
    bool _scheduled = false;
    ProviderSubscription _tour;
    TelemetryConsentGate _consent;
};

} // namespace orvel
