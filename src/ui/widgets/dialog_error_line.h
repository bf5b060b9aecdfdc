#pragma once

#include <QString>

class QLabel;
class QPalette;

namespace orvel {

// Gives a dialog's error line the theme's error colour, read from the dialog's own palette
// (the line may not have a parent yet); dialogs call it again when the theme changes.
void colourDialogErrorLine(QLabel &line, const QPalette &dialogPalette);

// The error line under a dialog's fields: named for tests, wrapping, in the error colour,
// hidden until there is something to say.
void prepareDialogErrorLine(QLabel &line, const QString &objectName, const QPalette &dialogPalette);

} // namespace orvel
