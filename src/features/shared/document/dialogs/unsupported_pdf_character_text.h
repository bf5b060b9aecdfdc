#pragma once

#include "domain/document/export/creator_document_export_column.h"

#include <QList>
#include <QString>

namespace orvel {

// The line that tells the user which character the PDF cannot draw and where it first stands in
// `columns`, so it can be changed: the character as it is seen (a skin-tone modifier with its
// base), its code points, then the column when `nameColumn`, the block's line, the table cell
// when it stands in one, and its position in that text, counted from 1 in visible characters.
// "İlk desteklenmeyen karakter: 😀 (U+1F600), 2. satır, 7. karakter."
QString unsupportedPdfCharacterText(char32_t codePoint, const QList<CreatorDocumentExportColumn> &columns,
                                    bool nameColumn);

} // namespace orvel
