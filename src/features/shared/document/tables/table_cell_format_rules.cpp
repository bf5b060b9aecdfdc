/*
 * Answers what a selection in a table cell may be formatted as and which inline and list style it
 * shows, and computes the text and format that follow a list or clear choice. The functions keep
 * no state and return new values, leaving it to the caller to store them. Selection offsets count
 * QString units of the cell's text.
 */
#include "features/shared/document/tables/table_cell_format_rules.h"

#include "editor/controller/editor_list_markers.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

bool isFormattableTableCellSelection(const QString &text, TableCellSelection selection, bool requireText)
{
    // The range is checked first, so the boundary tests below only see offsets within the text.
    if (selection.base < 0 || selection.extent < 0 || selection.end() > text.size())
        return false;
    if (requireText && selection.isCollapsed())
        return false;
    return DocumentTextFormat::isTextBoundary(text, selection.base)
           && DocumentTextFormat::isTextBoundary(text, selection.extent);
}

std::optional<DocumentInlineStyle> tableCellSelectionInlineStyle(const DocumentTableCell &cell,
                                                                 TableCellSelection selection)
{
    if (selection.isCollapsed())
        return std::nullopt;
    const int start = selection.start();
    const int end = selection.end();
    // The style can change only at the edge of a run, so it is enough to sample the start and each
    // edge inside. For selection 2 to 9 and a run from 4 to 6 the cuts are 2, 4, 6, 9, and the
    // styles at 2, 4 and 6 are compared; 9 is the exclusive end.
    QList<int> cuts{start, end};
    for (const DocumentStyleRun &run : cell.format().style().runs())
        for (const int cut : {run.start, run.end})
            if (cut > start && cut < end)
                cuts << cut;
    std::sort(cuts.begin(), cuts.end());
    const DocumentTextStyle &style = cell.format().style();
    const DocumentInlineStyle first = style.styleAt(start);
    for (qsizetype i = 1; i + 1 < cuts.size(); ++i)
        if (style.styleAt(cuts[i]) != first)
            return std::nullopt;
    return first;
}

DocumentListStyle tableCellListStyle(const DocumentTableCell &cell)
{
    const DocumentListStyle block = cell.format().style().block().list();
    if (block != DocumentListStyle::none)
        return block;
    // Splitting an empty text still gives one empty line, so front() has an element.
    const QStringList lines = cell.text().split(u'\n');
    const std::optional<EditorListMarker> first = parseEditorListMarker(lines.front());
    if (!first)
        return DocumentListStyle::none;
    for (const QString &line : lines) {
        const std::optional<EditorListMarker> marker = parseEditorListMarker(line);
        if (!marker || marker->style != first->style)
            return DocumentListStyle::none;
    }
    return first->style;
}

TableCellListStyleChange tableCellWithListStyle(const DocumentTableCell &cell, TableCellSelection selection,
                                                DocumentListStyle chosen)
{
    QString text = cell.text();
    DocumentTextFormat format = cell.format();
    const DocumentListStyle current = format.style().block().list();
    if (current != DocumentListStyle::none && chosen == current)
        chosen = DocumentListStyle::none;
    // Removing a list that exists only as the block's style needs no text edits; dropping that
    // style below is enough.
    if (current == DocumentListStyle::none || chosen != DocumentListStyle::none) {
        for (const EditorCellListInputEdit &edit : editorCellListStyleEdits(text, chosen)) {
            const int replaced = static_cast<int>(edit.text.size());
            text.replace(edit.start, edit.end - edit.start, edit.text);
            format = format.replaceRange(edit.start, edit.end, replaced);
            const int newEnd = edit.start + replaced;
            // Offsets behind the edit shift with it, those inside it go to its new end, those at
            // or before its start stay. Replacing 5 to 7 by three characters gives a new end of 8:
            // offset 9 becomes 10, 6 becomes 8, 5 stays. For an insertion at 5, offset 5 moves
            // behind the inserted text.
            const auto moved = [&](int offset) {
                if (offset >= edit.end)
                    return offset + newEnd - edit.end;
                return offset > edit.start ? newEnd : offset;
            };
            selection = {moved(selection.base), moved(selection.extent)};
        }
    }
    const DocumentBlockStyle block = format.style().block().copyWith({.list = DocumentListStyle::none});
    format = format.withStyle(format.style().withBlock(block));
    return {text, format, selection};
}

DocumentTextFormat tableCellClearedFormat(const DocumentTextFormat &format, TableCellSelection selection)
{
    DocumentTextFormat cleared = format.withHeading(0);
    cleared = cleared.withStyle(cleared.style().withBlock(DocumentBlockStyle()));
    // Heading and block style belong to the whole cell and are reset even for a bare caret; inline
    // styles need a range.
    if (!selection.isCollapsed())
        cleared = cleared.clearRange(selection.start(), selection.end());
    return cleared;
}

QString tableCellHeadingName(int level) { return level == 0 ? u"Normal"_s : u"Başlık %1"_s.arg(level); }

} // namespace orvel
