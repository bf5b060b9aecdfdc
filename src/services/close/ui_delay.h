#pragma once

#include <chrono>
#include <functional>

namespace orvel {

// Runs the action on the UI thread once the duration has passed; tests give one that moves
// time by hand.
using UiDelay = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

// The event loop's timer; called on the UI thread.
void eventLoopDelay(std::chrono::milliseconds duration, std::function<void()> action);

} // namespace orvel
