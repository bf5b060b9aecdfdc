#pragma once

#include "ui/platform/frame_timing_source.h"
#include "providers/container/provider_subscription.h"
#include "core/platform/app_lifecycle.h"
#include "core/utils/monotonic_clock.h"
#include "telemetry/telemetry_consent_state.h"

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>

namespace orvel {

class ProviderContainer;
class TelemetryController;

// The message when a granted consent could not be kept because the keyring did not answer.
QString telemetryConsentNotStoredMessage();

// Shows its child and feeds the telemetry controller from outside the commands: asks for
// consent once per host, the first time the consent is seen undecided (after the current
// frame); counts the cold open, every return to the front ("app_open", and "app_resume" once
// the application has been hidden or paused), the seconds in front, and under a granted
// consent the frames drawn, the slow (32 ms) and the very slow (100 ms) ones. The lifecycle
// and the clock are the focus timer's environment's; the frames come from `frames`, or, when
// none is given, from the window the host lies in. A given source must outlive the host.
class TelemetryConsentHost : public QWidget {
public:
    TelemetryConsentHost(const ProviderContainer &container, QWidget *child, FrameTimingSource *frames = nullptr,
                         QWidget *parent = nullptr);
    ~TelemetryConsentHost() override;

private:
    void _evaluate(TelemetryConsentState state);
    void _showConsent();
    void _consentChosen(bool granted);
    void _granted();
    void _lifecycleChanged(AppLifecycleState state);
    void _recordForegroundTime();
    void _recordFrameTimings(const FrameDurations &batch);
    void _flushFrameMetrics();
    // Hands a call to the controller; a failure in it stays there, as nobody waits for it.
    template <class Call>
    void _tell(Call &&call) const;

    const ProviderContainer &_container;
    AppLifecycleSource &_lifecycle;
    MonotonicClock _clock;
    std::unique_ptr<WindowFrameTimingSource> _windowFrames;
    FrameTimingSource &_frames;
    int _lifecycleObserver = 0;
    int _framesObserver = 0;
    bool _promptScheduled = false;
    std::chrono::microseconds _foregroundMark;
    std::chrono::microseconds _frameMetricsMark;
    qint64 _frameCount = 0;
    qint64 _slowFrameCount = 0;
    qint64 _verySlowFrameCount = 0;
    bool _backgrounded = false;
    ProviderSubscription _consent;
};

} // namespace orvel
