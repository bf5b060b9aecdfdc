#pragma once

#include <QPalette>
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;

namespace orvel {

// The two kinds of action at the foot of a dialog: the filled button in the accent that
// confirms, and the bare text button beside it that backs out.
QString filledDialogButtonStyleSheet(const QPalette &palette);
QString textDialogButtonStyleSheet();

// The filled action; with `answersEnter` it is the dialog's default button. A dialog whose
// confirmation destroys something leaves Enter alone.
void styleFilledDialogAction(QPushButton &button, bool answersEnter);
// A text action, never the default.
void styleTextDialogAction(QPushButton &button);

// A dialog's actions, right-aligned 8 px apart in the order given.
QHBoxLayout *dialogActionRow(std::initializer_list<QPushButton *> buttons);

} // namespace orvel
