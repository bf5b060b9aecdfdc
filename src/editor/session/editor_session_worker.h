#pragma once

#include <functional>

namespace orvel {

// How a session's document write leaves the UI thread: runs `job` on a worker, then `answer`
// on the UI thread once the job ended. The workspace hands its worker pool in; without one the
// write stays a call of the UI thread.
using EditorSessionWorker = std::function<void(std::function<void()> job, std::function<void()> answer)>;

// Runs the job and then the answer within the call.
void editorInlineWorker(std::function<void()> job, std::function<void()> answer);

} // namespace orvel
