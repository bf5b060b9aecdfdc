/*
 * Copies the selection or a single table into a clipboard fragment and carries out cuts in two
 * steps. Preparing a cut collects the fragment and leaves the rows alone; applying it later
 * removes the content, provided the cut is still current for this controller. A cut of one table
 * removes its block, a cut touching tables goes row by row, and other text goes through
 * replaceSelection(). Selection offsets count through the whole text, and lineStarts() turns them
 * into positions within a row.
 */
#include "editor/controller/editor_document_controller.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_block_lifts.h"
#include "editor/controller/editor_row_list.h"
#include "editor/controller/editor_row_offsets.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

// Throws when either end falls inside a character, so a copy never splits one.
void EditorDocumentController::_requireSelectionBoundaries(const EditorTextSelection &selection) const
{
    if (!DocumentTextFormat::isTextBoundary(_value.text, selection.start())
        || !DocumentTextFormat::isTextBoundary(_value.text, selection.end()))
        throw FormatError(u"Metin seçimi karakter sınırında olmalı."_s);
}

// Expects start and end in order within the text. For rows "ab", "" and "cd", starting at 0, 3 and
// 4, the empty row is covered by 2 to 4 but not by 3 to 4.
bool EditorDocumentController::_selectionCoversWholeRow(const EditorTextSelection &selection, int index) const
{
    if (!selection.isValid() || selection.isCollapsed() || index < 0 || index >= rows().size())
        return false;
    const int start = selection.start();
    const int end = selection.end();
    const int lineStart = lineStarts()[index];
    const int length = static_cast<int>(rows()[index].title().size());
    if (length > 0)
        return start <= lineStart && end >= lineStart + length;
    // An empty row is only covered with the line break on each side of it that exists.
    const int last = static_cast<int>(rows().size()) - 1;
    // With a single row neither line break exists, so the test below would call it covered by any
    // selection.
    if (last == 0)
        return false;
    return (index == 0 || start < lineStart) && (index == last || end > lineStart);
}

// A table counts as touched even when its row is only partly selected, both end rows included.
bool EditorDocumentController::_selectionTouchesTable(const EditorTextSelection &selection) const
{
    if (!selection.isValid() || selection.isCollapsed())
        return false;
    const EditorTextSelection normalized = _normalizedSelection(selection);
    const int last = rowAtOffset(normalized.end());
    for (int i = rowAtOffset(normalized.start()); i <= last; ++i)
        if (rows()[i].table())
            return true;
    return false;
}

EditorClipboardFragment EditorDocumentController::selectedClipboardFragment() const
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    if (selection.isCollapsed())
        return EditorClipboardFragment::fromPlainText(QString());
    _requireSelectionBoundaries(selection);
    const int start = selection.start();
    const int end = selection.end();
    const int first = rowAtOffset(start);
    const int last = rowAtOffset(end);
    // Depths are copied relative to the shallowest selected row: 2, 3, 1 become 1, 2, 0.
    int shallowest = rows()[first].depth();
    for (int i = first; i <= last; ++i)
        shallowest = std::min(shallowest, rows()[i].depth());

    QList<EditorClipboardRow> copied;
    copied.reserve(last - first + 1);
    for (int i = first; i <= last; ++i) {
        const EditorRow &row = rows()[i];
        const int length = static_cast<int>(row.title().size());
        // Clamping gives each row its own share of the selection. For "abc" and "def" with offsets
        // 1 to 5, the first row gives 1 to 3, "bc", and the second 0 to 1, "d".
        const int from = std::clamp(start - lineStarts()[i], 0, length);
        const int to = std::clamp(end - lineStarts()[i], 0, length);
        std::optional<EditorClipboardTable> table;
        // A partly selected table row is copied as its title text alone, without the table.
        if (row.table() && _selectionCoversWholeRow(selection, i))
            table = EditorClipboardTable::fromDocumentTable(*row.table());
        copied.push_back(EditorClipboardRow(row.textFormat().slice(from, to, row.textFormat().headingLevel()),
                                            row.title().mid(from, to - from),
                                            {.blockType = row.blockType(),
                                             .depth = row.depth() - shallowest,
                                             .isCompleted = row.isCompleted(),
                                             .table = std::move(table)}));
    }
    const int lastEnd = lineStarts()[last] + static_cast<int>(rows()[last].title().size());
    return EditorClipboardFragment(std::move(copied),
                                   {.startsAtLineStart = start == lineStarts()[first], .endsAtLineEnd = end == lastEnd});
}

EditorClipboardFragment EditorDocumentController::tableClipboardFragment(int localKey) const
{
    const std::optional<int> index = tableRowIndex(localKey);
    if (!index)
        throw FormatError(u"Pano tablosu bulunamadı."_s);
    // Dereferencing row.table() below relies on tableRowIndex() finding only rows that hold a
    // table.
    const EditorRow &row = rows()[*index];
    return EditorClipboardFragment(
        {EditorClipboardRow(row.textFormat(), row.title(),
                            {.depth = row.depth(), .table = EditorClipboardTable::fromDocumentTable(*row.table())})});
}

std::optional<EditorPreparedClipboardCut> EditorDocumentController::prepareClipboardCut()
{
    if (isDisposed() || compositionIsActive() || _normalizedSelection(_value.selection).isCollapsed())
        return std::nullopt;
    EditorClipboardFragment fragment = selectedClipboardFragment();
    // A fragment with neither text nor a table leaves nothing to cut.
    if (fragment.rows().isEmpty() || (fragment.text().isEmpty() && !fragment.hasTables()))
        return std::nullopt;
    // A lone row with a table in the fragment means that row was wholly covered. Its key sends the
    // later cut to removeTableBlock() instead of the text paths.
    std::optional<int> tableRowKey;
    if (fragment.rows().size() == 1 && fragment.rows().first().table())
        tableRowKey = rows()[rowAtOffset(_normalizedSelection(_value.selection).start())].localKey();
    return EditorPreparedClipboardCut(*this, tableRowKey, std::move(fragment));
}

std::optional<EditorPreparedClipboardCut> EditorDocumentController::prepareTableClipboardCut(int localKey)
{
    if (isDisposed() || compositionIsActive() || !tableRowIndex(localKey))
        return std::nullopt;
    return EditorPreparedClipboardCut(*this, localKey, tableClipboardFragment(localKey));
}

// Returns false without changing anything when input is blocked, the cut belongs to another
// controller or it is no longer current.
bool EditorDocumentController::applyPreparedClipboardCut(const EditorPreparedClipboardCut &cut)
{
    if (_blocked() || cut.controller() != this || !cut.isCurrent())
        return false;
    if (cut.tableRowKey())
        return removeTableBlock(*cut.tableRowKey());
    if (_selectionTouchesTable(_value.selection))
        return _applyClipboardCutAcrossTables(_value.selection);
    if (_normalizedSelection(_value.selection).isCollapsed())
        return false;
    replaceSelection(QString());
    return true;
}

// Rows wholly covered disappear with their tables; other rows in the range lose only the selected
// part of their title. The new rows are built aside and assigned once at the end.
bool EditorDocumentController::_applyClipboardCutAcrossTables(const EditorTextSelection &rawSelection)
{
    if (compositionIsActive() || !rawSelection.isValid())
        return false;
    const EditorTextSelection selection = _normalizedSelection(rawSelection);
    if (selection.isCollapsed())
        return false;
    const int start = selection.start();
    const int end = selection.end();
    const int first = rowAtOffset(start);
    const int last = rowAtOffset(end);

    // Filled in ascending order, which editorLiftsAfterRemoving() and the single pass with
    // nextRemoved both need.
    QList<int> removed;
    for (int i = first; i <= last; ++i)
        if (_selectionCoversWholeRow(selection, i))
            removed.push_back(i);
    // Indexed by the old row numbers, so lookups use i and not the position in kept. A child at
    // depth 2 under a removed row at depth 1 moves up to depth 1.
    const QList<int> lifts = editorLiftsAfterRemoving(rows(), removed);
    EditorRowList kept = rows().mid(0, first);
    bool changed = false;
    for (int i = first, nextRemoved = 0; i <= last; ++i) {
        if (nextRemoved < removed.size() && removed[nextRemoved] == i) {
            ++nextRemoved;
            continue;
        }
        // The remainders of the first and the last row stay two rows: a cut is not a join.
        const EditorRow &row = rows()[i];
        const int length = static_cast<int>(row.title().size());
        const int from = std::clamp(start - lineStarts()[i], 0, length);
        const int to = std::clamp(end - lineStarts()[i], 0, length);
        EditorRow remainder = row;
        if (from < to) {
            remainder = row.copyWith({.title = row.title().left(from) + row.title().mid(to),
                                      .textFormat = row.textFormat().replaceRange(from, to, 0)});
            changed = true;
        }
        kept.push_back(editorLiftedRow(remainder, lifts[i]));
    }
    // Nothing is assigned when the range held only a line break, as from the end of one non-empty
    // row to the start of the next.
    if (removed.isEmpty() && !changed)
        return false;
    // Rows after the range may still be descendants of a removed row, so they need their lifts
    // too.
    for (int i = last + 1; i < rows().size(); ++i)
        kept.push_back(editorLiftedRow(rows()[i], lifts[i]));
    const bool removedFirst = !removed.isEmpty() && removed.first() == first;

    // The caret stays where the cut began, or lands at the start of the row that follows
    // the removed ones; rows before the first are never removed.
    int caret = lineStarts()[first];
    // Rows before the first keep their indices, so kept[first] is the first row's remainder here.
    // It is read only when that row survived, as kept may otherwise end before it.
    if (!removedFirst)
        caret += std::clamp(start - lineStarts()[first], 0, static_cast<int>(kept[first].title().size()));
    // Built before the next line moves kept away.
    EditorEditingValue value = editorValueWithCaret(kept, caret);
    _assign(std::move(kept), std::move(value), true);
    return true;
}

} // namespace orvel
