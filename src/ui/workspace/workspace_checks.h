#pragma once

namespace orvel {

// Throws an ArgumentError named "pane" for anything but 0 or 1.
void checkWorkspacePane(int pane);
// Throws an ArgumentError named "windowId" for a negative id.
void checkWorkspaceWindowId(int windowId);

} // namespace orvel
