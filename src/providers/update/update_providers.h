#pragma once

#include "providers/container/controller_provider.h"
#include "providers/container/provider.h"
#include "update/update_controller.h"

namespace orvel {

// What the updater works with: the build's own by default; tests bind a loopback server, a
// key of their own and a handover that does not end the process.
extern const Provider<UpdateEnvironment> updateEnvironmentProvider;
// The one update controller of the program.
extern const ControllerProvider<UpdateController> updateControllerProvider;

} // namespace orvel
