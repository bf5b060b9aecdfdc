#pragma once

#include "providers/container/controller_provider.h"
#include "providers/container/provider.h"
#include "update/update_controller.h"

namespace orvel {

// What the updater works with. The program binds the build's source at start-up; unbound
// (tests) nothing is fetched; tests of the updater bind a loopback server and a key of their own.
extern const Provider<UpdateEnvironment> updateEnvironmentProvider;
// The one update controller of the program.
extern const ControllerProvider<UpdateController> updateControllerProvider;

} // namespace orvel
