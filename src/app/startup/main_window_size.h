#pragma once

#include <QSize>

namespace orvel {

// The size the program's window opens at: the loading view and the workspace share it, so the
// window keeps its place and size when the one replaces the other.
inline constexpr QSize kMainWindowSize(1280, 800);

} // namespace orvel
