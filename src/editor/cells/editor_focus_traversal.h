#pragma once

class QWidget;

namespace orvel {

// Moves the keyboard focus from `from` to the next (or previous) widget of its window's tab
// chain that takes focus by Tab, as Tab would from a widget that does not keep the key.
void moveEditorFocus(QWidget &from, bool forward);

} // namespace orvel
