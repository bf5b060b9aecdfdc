#pragma once

class QPushButton;

namespace orvel {

// The two emphases of a dialog's actions in the shared dialog button styles: the main one
// filled in the accent (and answering Enter), the others as plain text without a frame.
void styleFilledDialogAction(QPushButton &button);
void styleTextDialogAction(QPushButton &button);

} // namespace orvel
