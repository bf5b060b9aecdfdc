#pragma once

namespace orvel {

// Readies the widget toolkit for the application's windows: the program's style over Fusion,
// the Noto Sans interface font (a warning names the faces that could not be found), the
// editors' document family over the same faces, and Qt's own texts in Turkish (a warning when
// they are missing).
void prepareToolkit();

} // namespace orvel
