/*
 * Keeps a coarser copy of the focus timer's state and passes on only changes a viewer could see.
 * The constructor copies the current state and subscribes; each notification then runs _update,
 * which compares, replaces the copy and notifies its own listeners. dispose ends the subscription,
 * since the callback holds a bare pointer to this object.
 */
#include "services/focus_timer/focus_timer_display_controller.h"

#include "services/focus_timer/focus_timer_controller.h"

#include <tuple>

namespace orvel {
namespace {

// The ten values a display watches.
auto displayKey(const FocusTimerState &state)
{
    // std::tie holds references, so a key must be compared while its state is alive and unchanged.
    return std::tie(state.targetType(), state.targetId(), state.targetTitle(), state.creatorIdeaId(),
                    state.categoryIdAtStart(), state.platformIdAtStart(), state.creatorIdeaTitleSnapshot(),
                    state.creatorPlatformAttributions(), state.startedAt());
}

} // namespace

FocusTimerState focusTimerDisplayState(const FocusTimerState &state)
{
    FocusTimerSnapshotFields fields = state.fields();
    fields.elapsed = std::chrono::seconds(state.elapsedSeconds());
    return FocusTimerState(std::move(fields));
}

FocusTimerDisplayController::FocusTimerDisplayController(std::shared_ptr<FocusTimerController> timer)
    : _timer(std::move(timer)), _state(focusTimerDisplayState(_timer->state()))
{
    _listener = _timer->addListener([this] { _update(); });
}

FocusTimerDisplayController::~FocusTimerDisplayController() { dispose(); }

void FocusTimerDisplayController::dispose()
{
    if (isDisposed())
        return;
    _timer->removeListener(_listener);
    ChangeNotifier::dispose();
}

void FocusTimerDisplayController::_update()
{
    const FocusTimerState &next = _timer->state();
    // With 12 s held, 12.8 s on the same target stops here, while 13.0 s goes through.
    if (displayKey(next) == displayKey(_state) && next.elapsedSeconds() == _state.elapsedSeconds())
        return;
    _state = focusTimerDisplayState(next);
    notifyListeners();
}

} // namespace orvel
