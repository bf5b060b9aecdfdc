#pragma once

#include "providers/container/provider_binding.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {

// The home-screen widget's headless entries, run by the program instead of its window when it
// is started with "--widget-entry=<name>". Each speaks its channel over standard input and
// output (one JSON message a line) and ends when its input ends. `bindings` are bound in every
// container beside the database: the program's keyring.

// The name given with "--widget-entry=", if any.
std::optional<QString> widgetEntryArgument(int argc, char **argv);

// "task-action": completes tasks and routines for the widget.
int widgetTaskActionMain(const std::vector<ProviderBinding> &bindings);
// "quick-task-bridge": serves the native quick-add screen.
int widgetQuickTaskBridgeMain(const std::vector<ProviderBinding> &bindings);
// The headless entry `name` names; 2, with a line on standard error, for any other name.
int runHeadlessWidgetEntry(const QString &name, const std::vector<ProviderBinding> &bindings);

} // namespace orvel
