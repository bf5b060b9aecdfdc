#pragma once

#include "domain/document/document_table.h"
#include "editor/controller/editor_row.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class EditorDocumentController;

// A table as the table views hold it: shared, so that "the same table" can also mean the
// same object.
using EditorTableHandle = std::shared_ptr<const DocumentTable>;

// Offers a changed table to the document: nothing back is accepted, a text is a refusal and
// names its reason. An exception thrown by the callback counts as a refusal too.
using EditorTableChangeCallback =
    std::function<std::optional<QString>(const DocumentTable &before, const DocumentTable &after)>;

// The refusal of `before` → `after`, or nothing when the document accepted it; a callback
// that throws answers the exception's message.
std::optional<QString> offerEditorTableChange(const EditorTableChangeCallback &onTableChanged,
                                              const DocumentTable &before, const DocumentTable &after);

// The cell with that id, scanning rows in order and each row's cells in order.
const DocumentTableCell *findEditorTableCell(const DocumentTable &table, const QString &cellId);

// [row, column] of that cell, or nothing.
std::optional<std::pair<int, int>> editorTableCellPosition(const DocumentTable &table, const QString &cellId);

// The document row a pending edit of a table started from, and the rows it stood among.
struct EditorTableSourceRow {
    EditorRow row;
    EditorRowList rows;
};

// The row of `rowKey` that shows `table`: in the controller's rows when it is there, else
// `fallback` when it shows the table and stands in `fallbackRows`.
std::optional<EditorTableSourceRow> editorTableSourceRow(const EditorDocumentController &controller, int rowKey,
                                                         const DocumentTable &table, const EditorRow &fallback,
                                                         const EditorRowList &fallbackRows);

} // namespace orvel
