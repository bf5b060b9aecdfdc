#pragma once

#include <exception>
#include <functional>

namespace orvel {

// Runs the blocking job on a thread of its own and hands its outcome to `done` on the UI
// thread's event loop: null when it returned, else what it threw. Nothing ever waits for that
// thread, so a job that never returns holds only itself up. Called on the UI thread.
void runOffUiThread(std::function<void()> job, std::function<void(std::exception_ptr)> done);

} // namespace orvel
