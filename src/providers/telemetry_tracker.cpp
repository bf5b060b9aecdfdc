#include "providers/telemetry_tracker.h"

#include "application/common/telemetry_reporter.h"
#include "core/platform/network_switch.h"

namespace orvel {

UsageTelemetryCallback telemetryTrackerFor()
{
    if (isNetworkDisabled())
        return {};
    // The registered telemetry controller decides whether the event is counted.
    return [](const QString &event) { TelemetryReporter::recordEvent(event); };
}

} // namespace orvel
