#include "editor/controller/editor_row_list.h"

#include "core/utils/text.h"

#include <algorithm>

namespace orvel {

QString editorRowsText(const EditorRowList &rows)
{
    qsizetype length = rows.size() - 1;
    for (const EditorRow &row : rows)
        length += row.title().size();
    QString text;
    text.reserve(std::max<qsizetype>(length, 0));
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += u'\n';
        text += rows[i].title();
    }
    return text;
}

std::optional<int> editorRowIndexOfKey(const EditorRowList &rows, int localKey)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].localKey() == localKey)
            return i;
    return std::nullopt;
}

bool editorRowsEqual(const EditorRowList &a, const EditorRowList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

bool isEditorBlankTitle(const QString &title)
{
    return std::all_of(title.begin(), title.end(), [](QChar c) { return isUnicodeWhiteSpace(c.unicode()); });
}

int editorSubtreeEnd(const EditorRowList &rows, int index)
{
    int end = index;
    while (end + 1 < rows.size() && rows[end + 1].depth() > rows[index].depth())
        ++end;
    return end;
}

std::optional<int> editorParentIndex(const EditorRowList &rows, int index)
{
    const int depth = rows[index].depth();
    if (depth == 0)
        return std::nullopt;
    for (int i = index - 1; i >= 0; --i)
        if (rows[i].depth() == depth - 1)
            return i;
    return std::nullopt;
}

} // namespace orvel
