/*
 * Wraps a child widget and turns application events into telemetry: opens and returns, seconds in
 * front, frame counts and the consent question itself. Lifecycle and frame observers collect
 * figures in the members, which are handed over when the application leaves the front, when a
 * frame period is full and when the host is destroyed. Calls that record or change consent go
 * through _tell, which swallows exceptions.
 */
#include "features/onboarding/telemetry_consent_host.h"

#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "features/shared/onboarding/telemetry_consent_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr std::chrono::microseconds kSlowFrame = 32ms;
constexpr std::chrono::microseconds kVerySlowFrame = 100ms;
constexpr std::chrono::microseconds kFrameMetricsPeriod = 60s;
constexpr std::chrono::milliseconds kNotStoredMessageDuration = 6s;

} // namespace

QString telemetryConsentNotStoredMessage()
{
    return u"İzin kaydedilemedi: bu cihazın güvenli anahtar deposu yanıt vermiyor."_s;
}

// The initialisers depend on the order in which the members are declared: _windowFrames must exist
// before _frames is bound to it, and _clock before the first mark is taken. Both marks start at
// the same moment.
TelemetryConsentHost::TelemetryConsentHost(const ProviderContainer &container, QWidget *child,
                                           FrameTimingSource *frames, QWidget *parent)
    : QWidget(parent), _container(container),
      _lifecycle(*container.read(focusTimerEnvironmentProvider).lifecycle),
      _clock(container.read(focusTimerEnvironmentProvider).monotonic),
      _windowFrames(frames ? nullptr : std::make_unique<WindowFrameTimingSource>(this)),
      _frames(frames ? *frames : *_windowFrames), _foregroundMark(_clock()), _frameMetricsMark(_foregroundMark)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);

    _lifecycleObserver = _lifecycle.addObserver([this](AppLifecycleState state) { _lifecycleChanged(state); });
    _framesObserver = _frames.addObserver([this](const FrameDurations &batch) { _recordFrameTimings(batch); });
    _tell([](TelemetryController &telemetry) { telemetry.record(u"app_open_cold"_s); });
    _consent = container.listen(telemetryControllerProvider,
                                [this](TelemetryConsentState state) { _evaluate(state); });
    // The present state is evaluated by hand, since a consent that is already undecided need not
    // change to be asked about.
    _evaluate(container.read(telemetryControllerProvider));
}

// The observers hold this, so they are removed first; then the remaining seconds and frames are
// handed over.
TelemetryConsentHost::~TelemetryConsentHost()
{
    _lifecycle.removeObserver(_lifecycleObserver);
    _frames.removeObserver(_framesObserver);
    _recordForegroundTime();
    _flushFrameMetrics();
}

template <class Call>
void TelemetryConsentHost::_tell(Call &&call) const
{
    // The controller is looked up inside the try block, so a failure to obtain it is swallowed as
    // well.
    try {
        call(*_container.controller(telemetryControllerProvider));
    } catch (...) {
        // The controller's own failure (its database): counting it as an error would only
        // feed the same failure back into the controller.
    }
}

void TelemetryConsentHost::_evaluate(TelemetryConsentState state)
{
    // _promptScheduled is not reset, which limits the host to one question however often the state
    // changes.
    if (_promptScheduled || state != TelemetryConsentState::undecided
        || _container.controller(telemetryControllerProvider)->isQuestionDeferred())
        return;
    _promptScheduled = true;
    QTimer::singleShot(0, this, [this] { _showConsent(); });
}

void TelemetryConsentHost::_showConsent()
{
    showTelemetryConsentDialog(this, [host = QPointer(this)](std::optional<bool> choice) {
        // Closed without a choice, the question comes again at the next start.
        if (host && choice)
            host->_consentChosen(*choice);
    });
}

void TelemetryConsentHost::_consentChosen(bool granted)
{
    _tell([this, granted](TelemetryController &telemetry) {
        // The answer may come back after the host is gone, so it is held through a QPointer and
        // tested before use.
        telemetry.setConsent(granted, [host = QPointer(this), granted] {
            if (host && granted)
                host->_granted();
        });
    });
}

void TelemetryConsentHost::_granted()
{
    // A grant that the keyring did not take leaves the question open; the user should know.
    if (_container.read(telemetryControllerProvider) != TelemetryConsentState::granted) {
        SnackBarOverlay::of(this).showMessage(telemetryConsentNotStoredMessage(), kNotStoredMessageDuration);
        return;
    }
    _tell([](TelemetryController &telemetry) { telemetry.record(u"screen_tasks"_s); });
}

void TelemetryConsentHost::_lifecycleChanged(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::resumed:
        _foregroundMark = _clock();
        _tell([](TelemetryController &telemetry) { telemetry.record(u"app_open"_s); });
        // Coming back from inactive alone counts as app_open only. Once the application was hidden
        // or paused, _backgrounded stays set and later returns count as app_resume too.
        if (_backgrounded)
            _tell([](TelemetryController &telemetry) { telemetry.record(u"app_resume"_s); });
        return;
    case AppLifecycleState::hidden:
        _backgrounded = true;
        return;
    case AppLifecycleState::paused:
        _backgrounded = true;
        break;
    case AppLifecycleState::inactive:
    case AppLifecycleState::detached:
        break;
    }
    _recordForegroundTime();
    _flushFrameMetrics();
}

// Records whole seconds and moves the mark in any case: after 2.7 seconds it reports 2 and starts
// from now, and after 0.4 it reports nothing.
void TelemetryConsentHost::_recordForegroundTime()
{
    const std::chrono::microseconds now = _clock();
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(now - _foregroundMark).count();
    _foregroundMark = now;
    if (seconds > 0)
        _tell([seconds](TelemetryController &telemetry) { telemetry.record(u"session_seconds"_s, seconds); });
}

void TelemetryConsentHost::_recordFrameTimings(const FrameDurations &batch)
{
    if (_container.read(telemetryControllerProvider) != TelemetryConsentState::granted)
        return;
    for (const std::chrono::microseconds duration : batch) {
        ++_frameCount;
        // The counts overlap: a frame of 120 ms raises all three, one of 40 ms only the first two.
        if (duration >= kSlowFrame)
            ++_slowFrameCount;
        if (duration >= kVerySlowFrame)
            ++_verySlowFrameCount;
    }
    // The period is checked only when a batch arrives, so an idle window sends nothing.
    if (_clock() - _frameMetricsMark >= kFrameMetricsPeriod)
        _flushFrameMetrics();
}

void TelemetryConsentHost::_flushFrameMetrics()
{
    if (_frameCount == 0)
        return;
    std::map<QString, qint64> metrics{{u"frame_count"_s, _frameCount}};
    if (_slowFrameCount > 0)
        metrics.emplace(u"slow_frame_count"_s, _slowFrameCount);
    if (_verySlowFrameCount > 0)
        metrics.emplace(u"very_slow_frame_count"_s, _verySlowFrameCount);
    // Cleared before the call, so a report that fails is dropped and not counted into the next
    // one.
    _frameCount = _slowFrameCount = _verySlowFrameCount = 0;
    _frameMetricsMark = _clock();
    _tell([&metrics](TelemetryController &telemetry) { telemetry.recordMetrics(metrics); });
}

} // namespace orvel
