#include "editor/tables/editor_table_icons.h"

namespace orvel {

QIcon editorTableIcon(EditorTableIcon icon, const QColor &color, int size)
{
    // The table's strokes are a little heavier than the chrome's at their small sizes.
    return QIcon(lineGlyphPixmap(icon, color, size, 2));
}

} // namespace orvel
