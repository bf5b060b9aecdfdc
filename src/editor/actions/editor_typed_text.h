#pragma once

class QKeyEvent;

namespace orvel {

// Whether the key press types text: printable characters, and no shortcut chord (AltGr, which
// some systems report as Ctrl+Alt, still types).
bool keyTypesText(const QKeyEvent &event);

} // namespace orvel
