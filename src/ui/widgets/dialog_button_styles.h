#pragma once

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;

namespace orvel {

// The two kinds of action at the foot of a dialog: the filled button in the accent that
// confirms, and the bare text button beside it that backs out.
QString filledDialogButtonStyleSheet();
QString textDialogButtonStyleSheet();

// The filled action; with `answersEnter` it is the dialog's default button, which Return presses
// while the focus is on none of the dialog's other buttons. A dialog whose confirmation
// destroys something makes its cancel button the default instead.
void styleFilledDialogAction(QPushButton &button, bool answersEnter);
// A text action; made the default by the dialog where it should answer Return.
void styleTextDialogAction(QPushButton &button);

// A dialog's actions, right-aligned 8 px apart in the order given.
QHBoxLayout *dialogActionRow(std::initializer_list<QPushButton *> buttons);

} // namespace orvel
