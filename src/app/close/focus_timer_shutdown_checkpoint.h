#pragma once

#include "services/close/windows_close_lifecycle_coordinator.h"

namespace orvel {

class ProviderContainer;

// The close handshake's checkpoint: at each attempt the focus timer the container holds now
// writes its final checkpoint off the UI thread. The container outlives the action.
CheckpointAction focusTimerShutdownCheckpoint(const ProviderContainer &container);

} // namespace orvel
