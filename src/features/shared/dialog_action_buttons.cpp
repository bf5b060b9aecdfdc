/*
 * Gives dialog buttons their style sheet and their part in answering Enter.
 */
#include "features/shared/dialog_action_buttons.h"

#include "app/widgets/dialog_button_styles.h"

#include <QPushButton>

namespace orvel {

void styleFilledDialogAction(QPushButton &button)
{
    button.setDefault(true);
    button.setStyleSheet(filledDialogButtonStyleSheet(button.palette()));
}

void styleTextDialogAction(QPushButton &button)
{
    button.setFlat(true);
    // Push buttons in a dialog are auto-default, so a focused one would otherwise take Enter.
    button.setAutoDefault(false);
    button.setStyleSheet(textDialogButtonStyleSheet());
}

} // namespace orvel
