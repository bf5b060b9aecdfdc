#pragma once

#include "providers/container/provider_binding.h"

#include <vector>

namespace orvel {

// The quick-task window entry ("--widget-entry=quick-task"): the window in the dark theme over a
// database handle and provider container of its own, its channel spoken over standard input and
// output (one JSON message a line); `bindings` are bound in its container beside the database
// (the program's keyring). Needs the application object and the prepared toolkit.
int widgetQuickTaskMain(const std::vector<ProviderBinding> &bindings);

} // namespace orvel
