#pragma once

#include "app/shell/timer_dock.h"

namespace orvel {

class ProviderContainer;

// What the dock's buttons open: the timer history as a workspace page and the running timer's
// editor.
TimerDockActions timerDockScreens(const ProviderContainer &container);

} // namespace orvel
