/*
 * Builds the style sheets of a dialog's two button kinds as plain strings. The filled one takes
 * its disabled colours from the given palette, so it has to be built again when that palette
 * changes.
 */
#include "app/widgets/dialog_button_styles.h"

#include "app/theme/orvel_theme.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString filledDialogButtonStyleSheet(const QPalette &palette)
{
    // QColor::name() writes #rrggbb, so an alpha value in a palette colour does not reach the
    // sheet.
    return u"QPushButton { background-color: %1; color: %2; border: none; }"
           " QPushButton:disabled { background-color: %3; color: %4; }"_s.arg(
               OrvelTheme::primary().name(), OrvelTheme::onPrimary().name(), palette.color(QPalette::Mid).name(),
               palette.color(QPalette::PlaceholderText).name());
}

QString textDialogButtonStyleSheet() { return u"QPushButton { background: transparent; border: none; }"_s; }

} // namespace orvel
