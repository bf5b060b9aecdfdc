#pragma once

#include "domain/document/document_table.h"
#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_row.h"

#include <memory>

namespace orvel {

// A table-cell edit that the document refused or has not yet accepted: the candidate
// table, the table and rows the edit started from, the edited cell and the cell
// editor's value. The source table is held by a shared handle whose object is the
// compare-and-swap base of the edit: a newer draft may replace this one only on the
// very same object.
class EditorPendingTableDraft {
public:
    // ArgumentError when the record is inconsistent (the rules run in the order of
    // their messages in the source).
    EditorPendingTableDraft(QString cellId, std::shared_ptr<const DocumentTable> sourceTable, EditorRow sourceRow,
                            EditorRowList sourceRows, DocumentTable candidate, EditorEditingValue value);

    const EditorRow &sourceRow() const { return _sourceRow; }
    const EditorRowList &sourceRows() const { return _sourceRows; }
    const DocumentTable &sourceTable() const { return *_sourceTable; }
    const std::shared_ptr<const DocumentTable> &sourceTableHandle() const { return _sourceTable; }
    const DocumentTable &candidate() const { return _candidate; }
    const QString &cellId() const { return _cellId; }
    const EditorEditingValue &value() const { return _value; }

    // Whether `currentRow` (the document's row of the same key, if any) holds exactly the
    // table this draft shows, and the draft carries no change of its own.
    bool isAcceptedFor(const std::optional<EditorRow> &currentRow) const;

private:
    void validate() const;

    EditorRow _sourceRow;
    EditorRowList _sourceRows;
    std::shared_ptr<const DocumentTable> _sourceTable;
    DocumentTable _candidate;
    QString _cellId;
    EditorEditingValue _value;
};

} // namespace orvel
