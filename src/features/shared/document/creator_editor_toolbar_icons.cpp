#include "features/shared/document/creator_editor_toolbar_icons.h"

#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <QPalette>

namespace orvel {

QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon, const QColor &color) { return orvelIcon(icon, color); }

QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon)
{
    return creatorEditorToolIcon(icon, QPalette().color(QPalette::ButtonText));
}

void CreatorEditorShownIcon::show(QAbstractButton &button, CreatorEditorToolIcon icon, const QColor &color)
{
    const std::pair<CreatorEditorToolIcon, QRgb> wanted{icon, color.rgba()};
    if (_shown == wanted)
        return;
    _shown = wanted;
    button.setIcon(creatorEditorToolIcon(icon, color));
}

} // namespace orvel
