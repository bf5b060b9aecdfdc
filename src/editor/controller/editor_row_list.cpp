/*
 * Walks a flat list of rows to join its titles, find a row, or read the tree that the depths
 * describe.
 */
#include "editor/controller/editor_row_list.h"

#include "core/utils/text.h"

#include <algorithm>

namespace orvel {

QString editorRowsText(const EditorRowList &rows)
{
    // One line break fewer than rows; an empty list gives -1, which the reserve clamps to 0.
    qsizetype length = rows.size() - 1;
    for (const EditorRow &row : rows)
        length += row.title().size();
    QString text;
    text.reserve(std::max<qsizetype>(length, 0));
    for (const EditorRow &row : rows)
        text.append(row.title()).append(u'\n');
    text.chop(1);
    return text;
}

std::optional<int> editorRowIndexOfKey(const EditorRowList &rows, int localKey)
{
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const EditorRow &row) { return row.localKey() == localKey; });
    return found == rows.end() ? std::nullopt : std::optional(static_cast<int>(found - rows.begin()));
}

bool isEditorBlankTitle(const QString &title)
{
    return std::all_of(title.begin(), title.end(), [](QChar c) { return isUnicodeWhiteSpace(c.unicode()); });
}

int editorSubtreeEnd(const EditorRowList &rows, int index)
{
    int end = index;
    // With depths 0, 1, 2, 1, 0 the subtree of row 0 ends at 3; a row without children gives its
    // own index.
    while (end + 1 < rows.size() && rows[end + 1].depth() > rows[index].depth())
        ++end;
    return end;
}

std::optional<int> editorParentIndex(const EditorRowList &rows, int index)
{
    const int depth = rows[index].depth();
    if (depth == 0)
        return std::nullopt;
    // In depths 0, 1, 2, 2 the row at 3 passes its sibling and finds row 1.
    for (int i = index - 1; i >= 0; --i)
        if (rows[i].depth() == depth - 1)
            return i;
    return std::nullopt;
}

} // namespace orvel
