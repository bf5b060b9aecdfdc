/*
 * Picks out the pending table drafts that still apply to the current rows and returns their tables
 * keyed by row. The matching test gates the override builder: a draft that fails it adds nothing.
 */
#include "editor/view/creator_editor_table_drafts.h"

#include "editor/tables/editor_pending_table_draft_store.h"

#include <algorithm>

namespace orvel {

bool pendingTableDraftMatchesSource(const EditorPendingTableDraft &draft, const EditorRow &row)
{
    // The null test comes first because the later terms dereference the table.
    if (!row.table() || row.key() != draft.sourceRow().key() || row.table()->id() != draft.sourceTable().id() ||
        row.table()->fingerprint() != draft.sourceTable().fingerprint())
        return false;
    return std::any_of(row.table()->rows().cbegin(), row.table()->rows().cend(), [&](const DocumentTableRow &tableRow) {
        return std::any_of(tableRow.cells().cbegin(), tableRow.cells().cend(),
                           [&](const DocumentTableCell &cell) { return cell.id() == draft.cellId(); });
    });
}

QHash<int, DocumentTable> creatorEditorTableGeometryOverrides(const EditorPendingTableDraftStore *drafts,
                                                              const EditorRowList &rows)
{
    QHash<int, DocumentTable> overrides;
    if (!drafts || !drafts->isNotEmpty())
        return overrides;
    // The first entry in store order stands for its row; a later draft of that row is not tried,
    // even when the first fails to match.
    QHash<int, EditorPendingTableDraftHandle> firstByRow;
    for (const EditorPendingTableDraftHandle &draft : drafts->entries())
        if (!firstByRow.contains(draft->sourceRow().key()))
            firstByRow.insert(draft->sourceRow().key(), draft);
    for (const EditorRow &row : rows) {
        // value() gives a null handle for a row without a draft.
        const EditorPendingTableDraftHandle draft = firstByRow.value(row.key());
        if (draft && pendingTableDraftMatchesSource(*draft, row))
            overrides.insert(row.key(), draft->candidate());
    }
    return overrides;
}

} // namespace orvel
