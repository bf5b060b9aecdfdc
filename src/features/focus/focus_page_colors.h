#pragma once

#include <QColor>
#include <QPalette>

namespace orvel {

// The most raised surface of the theme `palette` belongs to: the banners' ground and the score
// chips of ordinary candidates, a step from the card's surface towards the text.
QColor focusRaisedSurface(const QPalette &palette);

} // namespace orvel
