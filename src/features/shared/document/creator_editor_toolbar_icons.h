#pragma once

#include "editor/icons/line_glyph.h"

#include <QColor>
#include <QIcon>

namespace orvel {

// The formatting tools' icons, drawn like the chrome's line icons on a 24-unit grid.
using CreatorEditorToolIcon = LineGlyph;

// The icon in `color`, 18 px; its disabled form faded.
QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon, const QColor &color);
// The same in the application palette's button text colour.
QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon);

} // namespace orvel
