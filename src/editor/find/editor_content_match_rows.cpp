/*
 * Tests a search match against the document as it is now, and tells which matches lie behind a
 * replacement. A match names its row, table and cell by key or id, so its place is looked up again
 * in the controller's current rows on each call. With a cell id the searched text is that cell's,
 * without one it is the row's title.
 */
#include "editor/find/editor_content_match_rows.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_row_list.h"

namespace orvel {
namespace {

// -1 for a row gone from the document.
int rowIndexOfKey(const EditorDocumentController &controller, int rowKey)
{
    return editorRowIndexOfKey(controller.rows(), rowKey).value_or(-1);
}

// The cell's text, when the row's table still holds it.
const DocumentTableCell *cellOf(const EditorRow &row, const QString &tableId, const QString &cellId)
{
    if (!row.table() || row.table()->id() != tableId)
        return nullptr;
    for (const DocumentTableRow &tableRow : row.table()->rows())
        for (const DocumentTableCell &cell : tableRow.cells())
            if (cell.id() == cellId)
                return &cell;
    return nullptr;
}

// The place of a cell in its table, row by row, cell by cell; -1 when it is not there.
int cellPosition(const EditorRow &row, const QString &cellId)
{
    if (!row.table())
        return -1;
    int position = 0;
    for (const DocumentTableRow &tableRow : row.table()->rows())
        for (const DocumentTableCell &cell : tableRow.cells()) {
            if (cell.id() == cellId)
                return position;
            ++position;
        }
    return -1;
}

} // namespace

int editorContentMatchRow(const EditorDocumentController &controller, const EditorContentMatch &match)
{
    const int index = rowIndexOfKey(controller, match.rowKey);
    // A match has both a table and a cell id or neither; half a pair cannot be located and is
    // refused.
    if (index < 0 || match.tableId.has_value() != match.cellId.has_value())
        return -1;
    const EditorRow &row = controller.rows()[index];
    const QString *text = &row.title();
    if (match.cellId) {
        const DocumentTableCell *const cell = cellOf(row, *match.tableId, *match.cellId);
        if (!cell)
            return -1;
        text = &cell->text();
    }
    // The range is checked before the boundaries, so the boundary test never gets an offset
    // outside the text.
    if (*text != match.text || match.start < 0 || match.start > match.end || match.end > text->size()
        || !DocumentTextFormat::isTextBoundary(*text, match.start)
        || !DocumentTextFormat::isTextBoundary(*text, match.end))
        return -1;
    return index;
}

bool isAfterReplacedContent(const EditorDocumentController &controller, const EditorContentMatch &candidate,
                            const EditorContentMatch &replaced, int replacementLength)
{
    // If both rows are gone, both indexes are -1 and the answer is false.
    if (candidate.rowKey != replaced.rowKey)
        return rowIndexOfKey(controller, replaced.rowKey) < rowIndexOfKey(controller, candidate.rowKey);
    // Same title or same cell. The candidate's offsets count in the text after the replacement:
    // with 3 units put in at 4, a start of 7 is after it, 6 is not.
    if (candidate.cellId == replaced.cellId)
        return candidate.start >= replaced.start + replacementLength;
    if (!replaced.cellId)
        return true;
    if (!candidate.cellId)
        return false;
    const int index = rowIndexOfKey(controller, candidate.rowKey);
    if (index < 0)
        return false;
    const EditorRow &row = controller.rows()[index];
    // A replaced cell that has left the table gives -1 and so comes before every cell still there.
    return cellPosition(row, *replaced.cellId) < cellPosition(row, *candidate.cellId);
}

} // namespace orvel
