#pragma once

#include <QString>

namespace orvel {

class ProviderContainer;

// Counts a usage event of a widget entry through the container's telemetry controller. A call's
// container goes right after it is answered, and a controller still asking the keyring for the
// consent only keeps the count for later: so this waits (a few seconds at most) until the
// controller knows the consent, and the count is written (or refused) before the container goes.
void recordWidgetEvent(const ProviderContainer &container, const QString &event);

} // namespace orvel
