/*
 * Draws the formatting tools' icons as shared line icons, in a given colour or the application
 * palette's button text colour.
 */
#include "features/shared/document/creator_editor_toolbar_icons.h"

#include "ui/widgets/orvel_icons.h"

#include <QPalette>

namespace orvel {

QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon, const QColor &color) { return orvelIcon(icon, color); }

QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon)
{
    return creatorEditorToolIcon(icon, QPalette().color(QPalette::ButtonText));
}

} // namespace orvel
