/*
 * Holds a copied table as a grid checked on construction, and converts it to tab-separated text
 * and to or from a document table. Converting from a document table drops its ids, and converting
 * back numbers new ones. The other methods depend on the constructor's guarantee of at least one
 * row and one column, with rows of equal length.
 */
#include "domain/document/clipboard/editor_clipboard_table.h"

#include "core/errors/errors.h"
#include "domain/document/clipboard/document_table_export.h"

#include <QHashFunctions>

namespace orvel {

EditorClipboardTable::EditorClipboardTable(bool headerRow, QList<QList<EditorClipboardTableCell>> rows)
    : _headerRow(headerRow), _rows(std::move(rows))
{
    const FormatError notRectangular(QStringLiteral("Pano tablosu dikdörtgen olmalı."));
    if (_rows.isEmpty() || _rows.first().isEmpty())
        throw notRectangular;
    // Cells are summed row by row because the rows are not yet known to be equally long. A table
    // that is both too large and uneven therefore reports the size limit.
    qsizetype cells = 0;
    for (const QList<EditorClipboardTableCell> &row : std::as_const(_rows))
        cells += row.size();
    if (_rows.size() > kMaxRows || cells > kMaxCells)
        throw FormatError(QStringLiteral("Pano tablo hücre sınırı aşıldı."));
    const qsizetype columns = _rows.first().size();
    for (const QList<EditorClipboardTableCell> &row : std::as_const(_rows))
        if (row.size() != columns)
            throw notRectangular;
}

// Two rows of two cells, a, b and c, d, become "a", tab, "b", line feed, "c", tab, "d", with no
// line feed at the end. The header flag leaves no trace in the text.
QString EditorClipboardTable::toTsv() const
{
    QStringList lines;
    lines.reserve(_rows.size());
    for (const QList<EditorClipboardTableCell> &row : _rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const EditorClipboardTableCell &cell : row)
            cells.push_back(tsvCell(cell.text()));
        lines.push_back(cells.join(u'\t'));
    }
    return lines.join(u'\n');
}

EditorClipboardTable EditorClipboardTable::fromDocumentTable(const DocumentTable &table)
{
    QList<QList<EditorClipboardTableCell>> rows;
    rows.reserve(table.rows().size());
    for (const DocumentTableRow &row : table.rows()) {
        QList<EditorClipboardTableCell> cells;
        cells.reserve(row.cells().size());
        for (const DocumentTableCell &cell : row.cells())
            cells.push_back(EditorClipboardTableCell(cell.text(), cell.format()));
        rows.push_back(std::move(cells));
    }
    return EditorClipboardTable(table.headerRow(), std::move(rows));
}

// One counter serves the table, its columns, rows and cells, so the ids are unique within the
// result but repeat from call to call. For a 2 by 2 table the table gets 0, the columns 1 and 2,
// the first row 3 with cells 4 and 5, and the second row 6 with cells 7 and 8.
DocumentTable EditorClipboardTable::toTemporaryDocumentTable() const
{
    int counter = 0;
    const auto nextId = [&counter] { return QStringLiteral("clipboard-") + QString::number(counter++); };
    const QString tableId = nextId();
    QStringList columns;
    for (qsizetype i = 0; i < _rows.first().size(); ++i)
        columns.push_back(nextId());
    QList<DocumentTableRow> rows;
    rows.reserve(_rows.size());
    for (const QList<EditorClipboardTableCell> &row : _rows) {
        const QString rowId = nextId();
        QList<DocumentTableCell> cells;
        cells.reserve(row.size());
        for (const EditorClipboardTableCell &cell : row)
            cells.push_back(DocumentTableCell(nextId(), cell.text(), cell.format()));
        rows.push_back(DocumentTableRow(rowId, std::move(cells)));
    }
    return DocumentTable(tableId, std::move(columns), std::move(rows), _headerRow);
}

// The grid's shape is not hashed: the same four cells as one row or as two rows give the same
// value, and equality tells them apart.
size_t qHash(const EditorClipboardTable &table, size_t seed)
{
    seed = qHashMulti(seed, table.headerRow());
    for (const QList<EditorClipboardTableCell> &row : table.rows())
        for (const EditorClipboardTableCell &cell : row)
            seed = qHash(cell, seed);
    return seed;
}

} // namespace orvel
