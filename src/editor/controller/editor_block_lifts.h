#pragma once

#include "editor/controller/editor_row.h"

#include <QList>

namespace orvel {

// For every row of `rows`, how many of the rows at `removed` (ascending indices) hold it
// in their subtree: the levels it moves up once those rows are gone, so the descendants
// of a removed block take its place in the hierarchy.
QList<int> editorLiftsAfterRemoving(const EditorRowList &rows, const QList<int> &removed);

// The row `lifts` levels shallower; the same row object when it does not move.
EditorRow editorLiftedRow(const EditorRow &row, int lifts);

} // namespace orvel
