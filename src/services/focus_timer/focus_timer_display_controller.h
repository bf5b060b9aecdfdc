#pragma once

#include "core/utils/change_notifier.h"
#include "domain/models/focus/focus_timer_state.h"

#include <memory>

namespace orvel {

class FocusTimerController;

// The running timer in whole seconds and without the recovery state, republished only when
// the target, the start-time values, the start or the whole second changes: views watching it
// rebuild at most once a second while a timer runs. On the timer's thread.
class FocusTimerDisplayController : public ChangeNotifier {
public:
    using State = FocusTimerState;

    explicit FocusTimerDisplayController(std::shared_ptr<FocusTimerController> timer);
    ~FocusTimerDisplayController() override;

    const FocusTimerState &state() const { return _state; }
    void dispose() override;

private:
    void _update();

    std::shared_ptr<FocusTimerController> _timer;
    int _listener = 0;
    FocusTimerState _state;
};

// The display form of `state`: its elapsed time cut to whole seconds, no recovery state.
FocusTimerState focusTimerDisplayState(const FocusTimerState &state);

} // namespace orvel
