/*
 * Holds one table-cell edit as an immutable record that is checked once, when it is built. The
 * constructor moves its arguments into the members and then runs `validate()`, which throws at the
 * first broken rule, so no inconsistent draft can exist. `isAcceptedFor()` later compares that
 * record with a row of the document. The cell lookup comes from the table change helpers.
 */
#include "editor/tables/editor_pending_table_draft.h"

#include "core/errors/errors.h"
#include "editor/tables/editor_table_change.h"

#include <QSet>
#include <utility>

namespace orvel {

namespace {

[[noreturn]] void refuseDraft(const char *message) { throw ArgumentError(QString::fromLatin1(message)); }

} // namespace

EditorPendingTableDraft::EditorPendingTableDraft(QString cellId, std::shared_ptr<const DocumentTable> sourceTable,
                                                 EditorRow sourceRow, EditorRowList sourceRows,
                                                 DocumentTable candidate, EditorEditingValue value)
    : _sourceRow(std::move(sourceRow)), _sourceRows(std::move(sourceRows)), _sourceTable(std::move(sourceTable)),
      _candidate(std::move(candidate)), _cellId(std::move(cellId)), _value(std::move(value))
{
    // Runs on the members because the parameters have already been moved from.
    validate();
}

void EditorPendingTableDraft::validate() const
{
    // The null test comes first because the later terms dereference the handle. The row's table is
    // compared by value, so it need not be the same object as the source table.
    if (!_sourceTable || !_sourceRow.table() || *_sourceRow.table() != *_sourceTable ||
        _candidate.id() != _sourceTable->id() || _cellId.isEmpty())
        refuseDraft("Pending table draft has mismatched provenance.");

    const DocumentTableCell *candidateCell = findEditorTableCell(_candidate, _cellId);
    if (findEditorTableCell(*_sourceTable, _cellId) == nullptr || candidateCell == nullptr)
        refuseDraft("Pending table draft references a missing cell.");
    // The candidate must already contain the edited text, so the table and the cell editor's value
    // cannot drift apart.
    if (candidateCell->text() != _value.text)
        refuseDraft("Pending table candidate does not match its value.");

    const int length = static_cast<int>(_value.text.size());
    const EditorTextSelection &selection = _value.selection;
    if (selection.start() < 0 || selection.end() < 0 || selection.end() > length)
        refuseDraft("Pending table draft has an invalid selection.");
    // -1/-1 means no composing range. With a text of length 5, 2..5 passes, while 2..6 and -1..3
    // are refused.
    const EditorTextRange &composing = _value.composing;
    const bool noComposing = composing.start == -1 && composing.end == -1;
    if (!noComposing && !(0 <= composing.start && composing.start <= composing.end && composing.end <= length))
        refuseDraft("Pending table draft has an invalid composing range.");

    QSet<int> seen;
    bool found = false;
    for (const EditorRow &row : _sourceRows) {
        if (seen.contains(row.key()))
            refuseDraft("Pending table source rows have duplicate keys.");
        seen.insert(row.key());
        // The key must occur exactly once, and the row under it must equal the source row in full.
        if (row.key() == _sourceRow.key()) {
            if (row != _sourceRow)
                refuseDraft("Pending table source row is not its snapshot.");
            found = true;
        }
    }
    if (!found)
        refuseDraft("Pending table source row is outside its snapshot.");
}

bool EditorPendingTableDraft::isAcceptedFor(const std::optional<EditorRow> &currentRow) const
{
    // A draft whose candidate differs from its source is never accepted, even if the document
    // already shows the candidate.
    return *_sourceTable == _candidate && currentRow && currentRow->key() == _sourceRow.key() &&
           currentRow->table() && *currentRow->table() == _candidate;
}

} // namespace orvel
