#pragma once

namespace orvel {

// The user's answer to the usage-statistics question, as the telemetry controller publishes it.
enum class TelemetryConsentState { loading, undecided, granted, denied };

// Granted or denied: the question is answered (loading and undecided are not).
constexpr bool isTelemetryConsentSettled(TelemetryConsentState state)
{
    return state == TelemetryConsentState::granted || state == TelemetryConsentState::denied;
}

} // namespace orvel
