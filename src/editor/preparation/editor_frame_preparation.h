#pragma once

#include "editor/preparation/editor_preparation_scheduler.h"

namespace orvel {

// The process-wide scheduler: a frame is one turn of the event loop (a zero-interval
// timer), and the clock a monotonic timer started when the scheduler is made. Needs a
// running Qt event loop for its frames.
EditorPreparationScheduler &editorFramePreparation();

} // namespace orvel
