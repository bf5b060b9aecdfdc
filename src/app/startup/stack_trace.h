#pragma once

#include <QString>

namespace orvel {

// The calling thread's stack as text, one frame a line (module, offset and address), without
// this function's own frame; empty where the platform offers no way to walk the stack.
QString currentStackTrace();

} // namespace orvel
