#pragma once

#include "domain/document/document_table.h"

#include <QString>

namespace orvel {

// The table as HTML: a "thead" with the header row when it has one, then a "tbody" with every
// other row; every cell keeps its marks, inline and paragraph style and heading level.
// The format errors of a cell format that does not fit its text.
QString documentTableToHtml(const DocumentTable &table);
// One line per row, each `linePrefix` and the cells joined by a tab, formats dropped.
QString documentTableToTsv(const DocumentTable &table, const QString &linePrefix = {});

// A cell of tab-separated text: quoted, with its quotation marks doubled, when it holds a tab,
// a line break or a quotation mark.
QString tsvCell(const QString &text);

} // namespace orvel
