/*
 * Runs job and answer synchronously; a job that throws skips its answer.
 */
#include "editor/session/editor_session_worker.h"

namespace orvel {

void editorInlineWorker(std::function<void()> job, std::function<void()> answer)
{
    job();
    answer();
}

} // namespace orvel
