#pragma once

#include "domain/document/document_table.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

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

} // namespace orvel
