#pragma once

#include "editor/controller/editor_row.h"

#include <QList>
#include <QString>

namespace orvel {

// One change of a row list: rows [first, end) of the list before give way to `rows`.
// What a keystroke installs and what one undo step keeps, so neither costs the length
// of the document.
struct EditorRowReplacement {
    int first = 0;
    int end = 0;
    EditorRowList rows{};
};

// The replacement that turns `from` into `to`: the rows between the longest runs of
// the same row objects at both ends.
EditorRowReplacement editorRowsDifference(const EditorRowList &from, const EditorRowList &to);
// Applies `replacement` in place and returns the rows it took out, as a replacement that
// undoes it.
EditorRowReplacement applyEditorRowReplacement(EditorRowList &rows, EditorRowReplacement replacement);
// The offset of each row's first character in the column text.
QList<int> editorLineStarts(const EditorRowList &rows);
// Brings the line starts of the rows before a replacement of [first, oldEnd) up to date
// with `rows`, the list after it.
void updateEditorLineStarts(QList<int> &starts, const EditorRowList &rows, int first, int oldEnd);
// Brings the column text of `rows` (with its line starts `starts`) up to date with
// `replacement`; called before the replacement is applied.
void replaceEditorRowsText(QString &text, const EditorRowList &rows, const QList<int> &starts,
                           const EditorRowReplacement &replacement);

} // namespace orvel
