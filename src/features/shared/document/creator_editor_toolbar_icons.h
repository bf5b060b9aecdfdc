#pragma once

#include "editor/icons/line_glyph.h"

#include <QColor>
#include <QIcon>
#include <optional>
#include <utility>

class QAbstractButton;

namespace orvel {

// The formatting tools' icons, drawn like the chrome's line icons on a 24-unit grid.
using CreatorEditorToolIcon = LineGlyph;

// The icon in `color`, 18 px; its disabled form faded.
QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon, const QColor &color);
// The same in the application palette's button text colour.
QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon);

// The icon a button shows, set again only when its glyph or colour changes: the editor refreshes
// its tools on every keystroke, and drawing a new icon and setting it (which lays the button's row
// out again and repaints it) would cost each keystroke's frame that much.
class CreatorEditorShownIcon {
public:
    void show(QAbstractButton &button, CreatorEditorToolIcon icon, const QColor &color);

private:
    std::optional<std::pair<CreatorEditorToolIcon, QRgb>> _shown;
};

} // namespace orvel
