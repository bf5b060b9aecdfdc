#pragma once

namespace orvel {

// Readies the widget toolkit for the application's windows: the Fusion style and the Noto Sans
// interface font (a warning names the faces that could not be found).
void prepareToolkit();

} // namespace orvel
