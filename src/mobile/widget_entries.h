#pragma once

#include <QString>
#include <optional>

namespace orvel {

// The home-screen widget's headless entries, run by the program instead of its window when it
// is started with "--widget-entry=<name>". Each speaks its channel over standard input and
// output (one JSON message a line) and ends when its input ends.

// The name given with "--widget-entry=", if any.
std::optional<QString> widgetEntryArgument(int argc, char **argv);

// "task-action": completes tasks and routines for the widget.
int widgetTaskActionMain();
// "quick-task-bridge": serves the native quick-add screen.
int widgetQuickTaskBridgeMain();
// The headless entry `name` names; 2, with a line on standard error, for any other name.
int runHeadlessWidgetEntry(const QString &name);

} // namespace orvel
