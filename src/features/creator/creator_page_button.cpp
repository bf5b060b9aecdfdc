/*
 * Creates an action button with an icon, either filled in the theme's primary colour or left in
 * the ordinary button look.
 */
#include "features/creator/creator_page_button.h"

#include "ui/theme/orvel_theme.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {

QPushButton *creatorPageButton(OrvelIcon icon, const QString &text, const QString &key, bool filled, QWidget *context)
{
    // The context lends its palette and does not become the parent; the caller has to place the
    // button in a layout or own it.
    auto *button = new QPushButton(orvelIcon(icon, filled ? OrvelTheme::onPrimary() : context->palette().color(QPalette::ButtonText)),
                                   text);
    button->setObjectName(key);
    button->setMinimumHeight(40);
    if (filled)
        button->setStyleSheet(u"QPushButton { background: %1; color: %2; border-radius: 8px; padding: 0 14px; }"_s.arg(
            OrvelTheme::primary().name(), OrvelTheme::onPrimary().name()));
    return button;
}

} // namespace orvel
