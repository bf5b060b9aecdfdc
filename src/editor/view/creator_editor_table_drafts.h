#pragma once

#include "domain/document/document_table.h"
#include "editor/controller/editor_row.h"

#include <QHash>

namespace orvel {

class EditorPendingTableDraft;
class EditorPendingTableDraftStore;

// Whether a refused cell edit still applies to the row of its key: the row holds the
// draft's table, unchanged since the edit began, and that table still has the edited cell.
bool pendingTableDraftMatchesSource(const EditorPendingTableDraft &draft, const EditorRow &row);

// The tables the A4 pages measure in place of rows' own: for each row, the candidate of the
// store's first draft of that row, while the draft still matches the row. Pending cell edits
// thus take the height they will need.
QHash<int, DocumentTable> creatorEditorTableGeometryOverrides(const EditorPendingTableDraftStore *drafts,
                                                              const EditorRowList &rows);

} // namespace orvel
