#pragma once

#include "domain/document/clipboard/editor_clipboard_table_cell.h"
#include "domain/document/document_table.h"

#include <QList>
#include <QString>

namespace orvel {

// A copied table: a rectangular grid of cells and a header-row flag. It carries no ids, so
// a paste always makes new ones and a copy never leaks the source's.
class EditorClipboardTable {
public:
    static constexpr qsizetype kMaxRows = 50000;
    static constexpr qsizetype kMaxCells = 50000;

    // FormatError "Pano tablosu dikdörtgen olmalı." without rows, with an empty first row or
    // with rows of different lengths; "Pano tablo hücre sınırı aşıldı." past the limits.
    EditorClipboardTable(bool headerRow, QList<QList<EditorClipboardTableCell>> rows);

    bool headerRow() const { return _headerRow; }
    const QList<QList<EditorClipboardTableCell>> &rows() const { return _rows; }

    // Rows joined by "\n", cells by a tab; a cell holding a tab, a line break or a quotation
    // mark is quoted with its quotation marks doubled.
    QString toTsv() const;

    static EditorClipboardTable fromDocumentTable(const DocumentTable &table);
    // A document table under made-up ids ("clipboard-" and a counter), for writers that need one.
    DocumentTable toTemporaryDocumentTable() const;

    bool operator==(const EditorClipboardTable &other) const = default;

private:
    bool _headerRow;
    QList<QList<EditorClipboardTableCell>> _rows;
};

size_t qHash(const EditorClipboardTable &table, size_t seed = 0);

} // namespace orvel
