#pragma once

#include <QPalette>
#include <QString>

namespace orvel {

// The two kinds of action at the foot of a dialog: the filled button in the accent that
// confirms, and the bare text button beside it that backs out.
QString filledDialogButtonStyleSheet(const QPalette &palette);
QString textDialogButtonStyleSheet();

} // namespace orvel
