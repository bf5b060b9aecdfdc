/*
 * Builds the secondary row's button look from a palette and puts it on a button, replacing any
 * style sheet the button had.
 */
#include "ui/widgets/desktop_workspace_button_style.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;

namespace orvel {

void DesktopWorkspaceButtonStyle::applyTo(QAbstractButton &button) const
{
    button.setFixedHeight(height);
    button.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button.setStyleSheet(styleSheet);
}

DesktopWorkspaceButtonStyle desktopWorkspaceSecondaryButtonStyle(const QPalette &palette)
{
    // The colours are written into the sheet as fixed names, so a later palette change does not
    // reach it: build the style anew and apply it again. Hover and checked share %3.
    return {.height = 40,
            .styleSheet = u"QAbstractButton { background: transparent; color: %1; border: 1px solid %2;"
                          " border-radius: 8px; padding: 0 10px; }"
                          " QAbstractButton:hover { background-color: %3; }"
                          " QAbstractButton:checked { background-color: %3; }"_s.arg(
                              palette.color(QPalette::ButtonText).name(), palette.color(QPalette::Mid).name(),
                              palette.color(QPalette::AlternateBase).name())};
}

} // namespace orvel
