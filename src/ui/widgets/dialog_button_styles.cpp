/*
 * Supplies the style sheets for filled and text actions, applies them together with the Return key
 * behaviour, and lines the buttons up in a row.
 */
#include "ui/widgets/dialog_button_styles.h"

#include "ui/theme/orvel_theme.h"

#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {

QString filledDialogButtonStyleSheet()
{
    // The disabled look by the palette's roles, so that it follows a theme switch.
    return u"QPushButton { background-color: %1; color: %2; border: none; }"
           " QPushButton:disabled { background-color: palette(mid); color: palette(shadow); }"_s.arg(
               OrvelTheme::primary().name(), OrvelTheme::onPrimary().name());
}

QString textDialogButtonStyleSheet() { return u"QPushButton { background: transparent; border: none; }"_s; }

void styleFilledDialogAction(QPushButton &button, bool answersEnter)
{
    // In a dialog, push buttons are auto-default at first and would take over Return on gaining
    // focus. Turning that off leaves the choice to setDefault.
    button.setAutoDefault(false);
    button.setDefault(answersEnter);
    button.setStyleSheet(filledDialogButtonStyleSheet());
}

void styleTextDialogAction(QPushButton &button)
{
    button.setFlat(true);
    button.setAutoDefault(false);
    button.setStyleSheet(textDialogButtonStyleSheet());
}

QHBoxLayout *dialogActionRow(std::initializer_list<QPushButton *> buttons)
{
    // The row has no parent yet: the caller must add it to a layout, which then takes ownership.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch before the buttons takes the spare width and so pushes them to the right.
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace orvel
