#pragma once

#include "domain/document/export/creator_document_export_column.h"
#include "domain/document/export/creator_document_export_format.h"

#include <QList>
#include <QString>

namespace orvel {

// The columns as one plain or Markdown text, lines separated by LF and no line break at the
// end; columns in index order, each under the heading "--- N. sütun ---" when there are two or
// more. Plain text keeps every title as it is; Markdown escapes its specials and writes marks,
// styles and links as inline HTML and tables as HTML.
// Markdown only: the FormatError of a format that does not fit its title. Both: ArgumentError
// "must be zero or greater" named "block.depth" for a negative depth.
QString exportCreatorDocument(const QList<CreatorDocumentExportColumn> &columns, CreatorDocumentExportFormat format);

} // namespace orvel
