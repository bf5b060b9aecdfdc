#pragma once

namespace orvel {

// The quick-task window entry ("--widget-entry=quick-task"): the window in the dark theme over a
// database handle and provider container of its own, its channel spoken over standard input and
// output (one JSON message a line). Needs the application object and the prepared toolkit.
int widgetQuickTaskMain();

} // namespace orvel
