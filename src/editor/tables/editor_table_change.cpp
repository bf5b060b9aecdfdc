/*
 * Helpers that carry a table edit between the table views and the document.
 * `offerEditorTableChange()` turns both a returned text and a caught exception into a refusal. The
 * cell lookups share one scan by id, and `editorTableSourceRow()` picks the row and row list that
 * a pending draft records as its origin.
 */
#include "editor/tables/editor_table_change.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"

namespace orvel {

std::optional<QString> offerEditorTableChange(const EditorTableChangeCallback &onTableChanged,
                                              const DocumentTable &before, const DocumentTable &after)
{
    try {
        return onTableChanged(before, after);
    } catch (const OrvelError &error) {
        // This handler comes first so that the error's own message is used directly, without the
        // UTF-8 conversion below.
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

const DocumentTableCell *findEditorTableCell(const DocumentTable &table, const QString &cellId)
{
    const std::optional<std::pair<int, int>> position = editorTableCellPosition(table, cellId);
    // The result borrows from `table`, so use it only while that table is alive and unchanged.
    return position ? &table.rows()[position->first].cells()[position->second] : nullptr;
}

std::optional<std::pair<int, int>> editorTableCellPosition(const DocumentTable &table, const QString &cellId)
{
    for (qsizetype r = 0; r < table.rows().size(); ++r) {
        const QList<DocumentTableCell> &cells = table.rows()[r].cells();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            // The first match wins if an id occurs twice. Both numbers count from zero.
            if (cells[c].id() == cellId)
                return std::pair{static_cast<int>(r), static_cast<int>(c)};
        }
    }
    return std::nullopt;
}

std::optional<EditorTableSourceRow> editorTableSourceRow(const EditorDocumentController &controller, int rowKey,
                                                         const DocumentTable &table, const EditorRow &fallback,
                                                         const EditorRowList &fallbackRows)
{
    // Keys are unique in the column, and the controller remembers where a cell's table was.
    if (const std::optional<int> index = controller.tableRowIndex(rowKey)) {
        const EditorRow &row = controller.rows()[*index];
        // Finding the key is not enough: a row that now shows a different table falls through to
        // the fallback.
        if (row.table() == table)
            return EditorTableSourceRow{row, controller.rows()};
    }
    // The row and its list are returned as a pair from one snapshot, because a draft refuses a
    // source row that is missing from its source rows.
    if (fallback.table() == table && fallbackRows.contains(fallback))
        return EditorTableSourceRow{fallback, fallbackRows};
    return std::nullopt;
}

} // namespace orvel
