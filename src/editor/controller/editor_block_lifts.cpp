#include "editor/controller/editor_block_lifts.h"

#include "editor/controller/editor_row_list.h"

#include <algorithm>

namespace orvel {

QList<int> editorLiftsAfterRemoving(const EditorRowList &rows, const QList<int> &removed)
{
    // Each removed row lifts the run after it up to its subtree end: a difference list
    // summed once keeps this linear however many blocks go.
    QList<int> lifts(rows.size() + 1, 0);
    for (const int index : removed) {
        ++lifts[index + 1];
        --lifts[editorSubtreeEnd(rows, index) + 1];
    }
    for (qsizetype i = 1; i < lifts.size(); ++i)
        lifts[i] += lifts[i - 1];
    lifts.removeLast();
    return lifts;
}

EditorRow editorLiftedRow(const EditorRow &row, int lifts)
{
    return lifts > 0 ? row.copyWith({.depth = std::max(0, row.depth() - lifts)}) : row;
}

} // namespace orvel
