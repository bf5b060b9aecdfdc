#pragma once

class QWidget;

namespace orvel {

// Takes `widget` off the screen and out of its parent at once and deletes it at the next turn
// of the event loop: the widget may be the one whose event led to its replacement.
void discardLater(QWidget *widget);

} // namespace orvel
