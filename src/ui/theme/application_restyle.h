#pragma once

#include <QPalette>
#include <QString>

namespace orvel {

// Puts `palette` and `styleSheet` on the application. When the sheet is the one in place, only
// its colours can change (it takes them from the palette), so every widget it has styled is
// styled again once, flat: QApplication::setStyleSheet would style each widget once for every
// ancestor it has and lay it out anew each time, seconds over a window that keeps its tabs.
// Used on the UI thread.
void restyleApplication(const QPalette &palette, const QString &styleSheet);

} // namespace orvel
