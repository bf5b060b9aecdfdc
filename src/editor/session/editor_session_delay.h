#pragma once

#include <chrono>
#include <functional>

namespace orvel {

// Runs the action on the UI thread once the duration has passed; tests give one that moves
// time by hand. The same shape as the services' delay, so one test clock drives both.
using EditorSessionDelay = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

// The event loop's single-shot timer.
void editorEventLoopDelay(std::chrono::milliseconds duration, std::function<void()> action);

} // namespace orvel
