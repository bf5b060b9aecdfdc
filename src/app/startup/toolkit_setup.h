#pragma once

namespace orvel {

// Readies the widget toolkit for the application's windows: the program's style over Fusion and
// the Noto Sans interface font (a warning names the faces that could not be found).
void prepareToolkit();

} // namespace orvel
