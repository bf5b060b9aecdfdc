/*
 * Changes and reads the formatting of the rows that the selection touches: text marks, inline
 * styles, links, headings, lists and block styles. The changing methods hand a per-row function to
 * _changeSelectedRows, which cuts the selection down to the row's own part and stores the new rows
 * through one _assign. The reading methods look at the selected rows and report a shared value, or
 * none when the parts differ. Selection offsets count across the whole text, while the offsets
 * given to a row's format count from the start of its title.
 */
#include "editor/controller/editor_document_controller.h"

#include "core/errors/errors.h"

#include <set>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Swaps the block part of the style and keeps the rest of the format, so marks, heading and inline
// styles survive a block change.
DocumentTextFormat withBlock(const DocumentTextFormat &format, const DocumentBlockStyle &block)
{
    return format.withStyle(format.style().withBlock(block));
}

} // namespace

// Clamping both ends to the title gives the row's own share of the selection. For a row that
// starts at 10 with a title of 5 units, the selection 12..20 gives {2, 5}. An empty row, or one
// the selection meets just at its edge, gives equal ends, which callers that work on characters
// skip.
std::pair<int, int> EditorDocumentController::_selectedPart(int rowIndex, const EditorTextSelection &selection) const
{
    const int rowStart = lineStarts()[rowIndex];
    const int length = static_cast<int>(rows()[rowIndex].title().size());
    return {std::clamp(selection.start() - rowStart, 0, length), std::clamp(selection.end() - rowStart, 0, length)};
}

// Works on a copy of the rows, so if the function throws halfway, the document keeps its old rows.
// The function must leave titles alone, because _value is passed on with its present text and
// selection.
void EditorDocumentController::_changeSelectedRows(
    const std::function<EditorRow(const EditorRow &, int start, int end)> &change)
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    EditorRowList result = rows();
    bool changed = false;
    for (const int index : _selectedRowIndices(selection)) {
        const auto [start, end] = _selectedPart(index, selection);
        const EditorRow updated = change(result[index], start, end);
        if (updated == result[index])
            continue;
        result[index] = updated;
        changed = true;
    }
    if (changed)
        _assign(std::move(result), _value, true);
}

void EditorDocumentController::toggleTextMark(DocumentTextMark mark)
{
    if (!_editable() || _value.selection.isCollapsed())
        return;
    // A partly marked selection counts as unmarked. With the mark on 0..3 of a selected 0..6, the
    // first toggle marks all six units and the next one removes the mark from them.
    const bool on = !selectionHasMark(mark);
    _changeSelectedRows([&](const EditorRow &row, int start, int end) {
        if (start == end)
            return row;
        return row.copyWith({.textFormat = row.textFormat().applyMark(start, end, mark, on)});
    });
}

// For a range, the mark must cover the whole selected part of each row. Empty parts are passed
// over, and a selection made up of nothing else gives false.
bool EditorDocumentController::selectionHasMark(DocumentTextMark mark) const
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    if (selection.isCollapsed()) {
        const int index = rowAtOffset(selection.start());
        const int inRow = selection.start() - lineStarts()[index];
        // At the start of a later row the caret reports no mark, whatever the row's first
        // character carries. In the first row it goes on to ask marksAt(0, false).
        if (index > 0 && inRow == 0)
            return false;
        const int marks = rows()[index].textFormat().marksAt(inRow, inRow > 0);
        return (marks & static_cast<int>(mark)) != 0;
    }
    bool any = false;
    for (const int index : _selectedRowIndices(selection)) {
        const auto [start, end] = _selectedPart(index, selection);
        if (start == end)
            continue;
        if (!rows()[index].textFormat().hasMark(start, end, mark))
            return false;
        any = true;
    }
    return any;
}

void EditorDocumentController::setHeadingLevel(int level)
{
    if (!_editable())
        return;
    // A level out of range throws before a row is touched. A document that can't be edited has
    // already returned, so there a wrong level passes silently.
    if (level < 0 || level > 3)
        throw FormatError(u"Başlık düzeyi 0..3 olmalı."_s);
    _changeSelectedRows([level](const EditorRow &row, int, int) {
        return row.copyWith({.textFormat = row.textFormat().withHeading(level)});
    });
}

std::optional<int> EditorDocumentController::selectionHeadingLevel() const
{
    const QList<int> indices = _selectedRowIndices(_value.selection);
    if (indices.isEmpty())
        return std::nullopt;
    const int level = rows()[indices.first()].textFormat().headingLevel();
    for (const int index : indices)
        if (rows()[index].textFormat().headingLevel() != level)
            return std::nullopt;
    return level;
}

// Does nothing when either end of the selection is not a text boundary, so no style run can begin
// or end at such an offset.
void EditorDocumentController::applyInlineStyle(
    const std::function<DocumentInlineStyle(const DocumentInlineStyle &)> &transform)
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    if (!_editable() || selection.isCollapsed() || !DocumentTextFormat::isTextBoundary(_value.text, selection.start())
        || !DocumentTextFormat::isTextBoundary(_value.text, selection.end()))
        return;
    _changeSelectedRows([&transform](const EditorRow &row, int start, int end) {
        if (start == end)
            return row;
        const DocumentTextStyle style = row.textFormat().style().applyRange(start, end, transform);
        if (style == row.textFormat().style())
            return row;
        return row.copyWith({.textFormat = row.textFormat().withStyle(style)});
    });
}

std::optional<DocumentInlineStyle> EditorDocumentController::selectionInlineStyle() const
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    if (selection.isCollapsed() || !DocumentTextFormat::isTextBoundary(_value.text, selection.start())
        || !DocumentTextFormat::isTextBoundary(_value.text, selection.end()))
        return std::nullopt;
    std::optional<DocumentInlineStyle> common;
    for (const int index : _selectedRowIndices(selection)) {
        const auto [start, end] = _selectedPart(index, selection);
        if (start == end)
            continue;
        const DocumentTextStyle &style = rows()[index].textFormat().style();
        // Styles can change just where a run starts or ends, so one sample per piece is enough.
        // For the part 2..9 and a run at 4..6 the cuts are 2, 4 and 6. A run edge at 9 is left
        // out, as the unit there lies outside the selection.
        std::set<int> cuts{start};
        for (const DocumentStyleRun &run : style.runs()) {
            if (run.start > start && run.start < end)
                cuts.insert(run.start);
            if (run.end > start && run.end < end)
                cuts.insert(run.end);
        }
        for (const int cut : cuts) {
            const DocumentInlineStyle piece = style.styleAt(cut);
            if (common && !(*common == piece))
                return std::nullopt;
            common = piece;
        }
    }
    return common;
}

std::optional<QString> EditorDocumentController::selectionLink() const
{
    const EditorTextSelection selection = _normalizedSelection(_value.selection);
    if (!DocumentTextFormat::isTextBoundary(_value.text, selection.start())
        || !DocumentTextFormat::isTextBoundary(_value.text, selection.end()) || rows().isEmpty())
        return std::nullopt;
    if (selection.isCollapsed()) {
        const int index = rowAtOffset(selection.start());
        const QString &title = rows()[index].title();
        const int inRow = selection.start() - lineStarts()[index];
        if (inRow < 0 || inRow > title.size() || title.isEmpty())
            return std::nullopt;
        int at = inRow;
        // After the last character there is nothing to sample, so the link is read from the
        // character before the caret. If stepping back one unit lands inside a character, it steps
        // once more: in a title of 5 units ending in a two-unit character, 5 becomes 4 and then 3.
        if (inRow == title.size()) {
            at = inRow - 1;
            if (at > 0 && !DocumentTextFormat::isTextBoundary(title, at))
                --at;
        }
        return rows()[index].textFormat().style().styleAt(at).link();
    }
    std::optional<QString> link;
    for (const int index : _selectedRowIndices(selection)) {
        const auto [start, end] = _selectedPart(index, selection);
        if (start == end)
            continue;
        // Tracks how far the link reaches without a gap. For the part 2..8, runs at 0..5 and 5..9
        // with the same link move it from 2 to 5 to 9, which covers the part. A run starting at 6
        // instead of 5 would leave a hole and give nullopt.
        int covered = start;
        for (const DocumentStyleRun &run : rows()[index].textFormat().style().runs()) {
            if (run.end <= covered || run.start >= end)
                continue;
            if (run.start > covered || !run.style.link() || (link && *link != *run.style.link()))
                return std::nullopt;
            link = run.style.link();
            covered = run.end;
            if (covered >= end)
                break;
        }
        if (covered < end)
            return std::nullopt;
    }
    return link;
}

void EditorDocumentController::setListStyle(DocumentListStyle style)
{
    if (_blocked())
        return;
    _applyBlockStyle([style](const DocumentBlockStyle &block) { return block.copyWith({.list = style}); }, true);
}

void EditorDocumentController::applyBlockStyle(
    const std::function<DocumentBlockStyle(const DocumentBlockStyle &)> &transform)
{
    if (_blocked())
        return;
    _applyBlockStyle(transform, false);
}

void EditorDocumentController::_applyBlockStyle(
    const std::function<DocumentBlockStyle(const DocumentBlockStyle &)> &transform, bool convertTodos)
{
    if (!_editable())
        return;
    _changeSelectedRows([&](const EditorRow &row, int, int) {
        const DocumentBlockStyle block = transform(row.blockStyle());
        // The block comes from the caller's function, so it is validated before it goes into a
        // row.
        block.validate();
        EditorRow updated = row.copyWith({.textFormat = withBlock(row.textFormat(), block)});
        if (convertTodos && block.list() != DocumentListStyle::none && updated.isTodo())
            updated = updated.copyWith({.isCompleted = false, .blockType = CreatorIdeaBlockType::paragraph});
        return updated;
    });
}

std::optional<DocumentBlockStyle> EditorDocumentController::selectionBlockStyle() const
{
    const QList<int> indices = _selectedRowIndices(_value.selection);
    if (indices.isEmpty())
        return std::nullopt;
    const DocumentBlockStyle &first = rows()[indices.first()].blockStyle();
    for (const int index : indices)
        if (!(rows()[index].blockStyle() == first))
            return std::nullopt;
    return first;
}

void EditorDocumentController::clearTextFormatting()
{
    if (!_editable())
        return;
    _changeSelectedRows([](const EditorRow &row, int start, int end) {
        DocumentTextFormat format = withBlock(row.textFormat().withHeading(0), DocumentBlockStyle());
        if (start < end)
            format = format.clearRange(start, end); // marks and inline styles
        return row.copyWith({.textFormat = format});
    });
}

} // namespace orvel
