#pragma once

#include <QColor>
#include <QIcon>

namespace orvel {

// The formatting tools' icons, drawn like the chrome's line icons on a 24-unit grid.
enum class CreatorEditorToolIcon {
    undo, redo, outdent, indent, todo, table, newline, bold, italic, underline, strikeThrough, clearFormat,
    bulletedList, textFormat, alignLeft, openInNew, page, stream, more,
};

// The icon in `color`, 18 px; its disabled form faded.
QIcon creatorEditorToolIcon(CreatorEditorToolIcon icon, const QColor &color);

} // namespace orvel
