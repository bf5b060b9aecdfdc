#pragma once

#include "domain/document/document_table_cell.h"
#include "features/shared/document/tables/table_cell_selection.h"

#include <QString>
#include <optional>

namespace orvel {

// Whether `selection` can be formatted in `text`: both ends within the text and on whole
// characters (never between the halves of a surrogate pair), and not collapsed when
// `requireText` is set.
bool isFormattableTableCellSelection(const QString &text, TableCellSelection selection, bool requireText = false);

// The inline style every piece of the selection has (the empty style where no run covers
// it); none for a collapsed selection or when the pieces differ.
std::optional<DocumentInlineStyle> tableCellSelectionInlineStyle(const DocumentTableCell &cell,
                                                                 TableCellSelection selection);

// The cell's list: the block's list style when it has one, else the style of the markers
// when every line starts with a marker of the first line's style, else none.
DocumentListStyle tableCellListStyle(const DocumentTableCell &cell);

// A cell given the list `chosen` from the list menu, as line markers in its text, and the
// selection moved with the text it covered.
struct TableCellListStyleChange {
    QString text;
    DocumentTextFormat format;
    TableCellSelection selection;
};
// The block's own list style is dropped in every case; choosing the style the block or every
// line already has, or none, removes it, any other style gives every line its marker.
TableCellListStyleChange tableCellWithListStyle(const DocumentTableCell &cell, TableCellSelection selection,
                                                DocumentListStyle chosen);

// The format after "Biçimlendirmeyi temizle": no heading, the default paragraph layout and,
// over a selection that is not collapsed, no marks or inline styles in it.
DocumentTextFormat tableCellClearedFormat(const DocumentTextFormat &format, TableCellSelection selection);

// "Normal" for level 0, "Başlık 1" to "Başlık 3" for the heading levels.
QString tableCellHeadingName(int level);

} // namespace orvel
