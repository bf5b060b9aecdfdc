#pragma once

#include <QColor>
#include <QIcon>

namespace orvel {

// The small line icons of the table views, drawn here so the editor needs no icon set.
enum class EditorTableIcon {
    table, error, moreVertical, addRow, addColumn, edit, copy, retry, close,
    // The table editor dialog's structure and cell format toolbars.
    removeRow, removeColumn, boxTicked, boxEmpty, numberedList,
};

QIcon editorTableIcon(EditorTableIcon icon, const QColor &color, int size);

} // namespace orvel
