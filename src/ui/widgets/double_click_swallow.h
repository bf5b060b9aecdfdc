#pragma once

class QObject;

namespace orvel {

// Keeps the second half of a double-click from reaching what a single click has just put
// under the pointer (a note opened from a list, whose editor would select the word there):
// the next double-click event within the platform's double-click interval goes nowhere. The
// watch ends with `owner` at the latest.
void swallowFollowingDoubleClick(QObject *owner);

} // namespace orvel
