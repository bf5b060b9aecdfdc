#pragma once

#include "providers/container/provider_binding.h"

#include <vector>

namespace orvel {

// Where the program's network features go: the build's telemetry endpoint and its update
// source, whose installer is started only after the windows went through their close
// lifecycle (editors checkpointed, pending saves written, the timer checkpointed).
std::vector<ProviderBinding> programNetworkBindings();

} // namespace orvel
