#pragma once

#include "application/common/usage_telemetry.h"

namespace orvel {

// The usage callback a command provider gives its command: none while the network is
// switched off, otherwise one that hands the event to the telemetry controller without
// waiting for it. Decided when the command provider builds.
UsageTelemetryCallback telemetryTrackerFor();

} // namespace orvel
