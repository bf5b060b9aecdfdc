/*
 * Prepares a label as a dialog's error line and recolours it on request.
 */
#include "ui/widgets/dialog_error_line.h"

#include "ui/theme/orvel_theme.h"

#include <QLabel>

namespace orvel {

void colourDialogErrorLine(QLabel &line, const QPalette &dialogPalette)
{
    // Starts from the line's own palette so that only the text colour changes and its other roles
    // stay.
    QPalette colours = line.palette();
    colours.setColor(QPalette::WindowText, OrvelTheme::of(dialogPalette).error());
    line.setPalette(colours);
}

void prepareDialogErrorLine(QLabel &line, const QString &objectName, const QPalette &dialogPalette)
{
    line.setObjectName(objectName);
    line.setWordWrap(true);
    colourDialogErrorLine(line, dialogPalette);
    line.hide();
}

} // namespace orvel
