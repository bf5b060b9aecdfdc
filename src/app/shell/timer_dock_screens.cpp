/*
 * Ties the dock's two callbacks to the screens they open; both keep a reference to the container,
 * which must therefore outlive them.
 */
#include "app/shell/timer_dock_screens.h"

#include "features/timer/active_timer_editor.h"
#include "features/timer/timer_history_page.h"

namespace orvel {

TimerDockActions timerDockScreens(const ProviderContainer &container)
{
    return TimerDockActions{
        .openHistory = [&container](QWidget *context) { openTimerHistory(context, container); },
        .editRunning = [&container](QWidget *context) { showActiveTimerEditor(context, container); },
    };
}

} // namespace orvel
