#pragma once

#include "editor/icons/line_glyph.h"

#include <QColor>
#include <QIcon>

namespace orvel {

// The small line icons of the table views, drawn by the program so the editor needs no icon set.
using EditorTableIcon = LineGlyph;

QIcon editorTableIcon(EditorTableIcon icon, const QColor &color, int size);

} // namespace orvel
