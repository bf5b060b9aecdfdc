#pragma once

#include "domain/document/export/creator_document_export_format.h"

#include <QString>

namespace orvel {

// The name a saved export is offered under: the document title made safe for a file name on
// every system the program runs on, with ".md" or ".txt" after it; "Orvel-belge" stands in for
// a title that leaves nothing usable or names a device.
QString creatorDocumentExportFileName(const QString &title, CreatorDocumentExportFormat format);
// The same with ".pdf".
QString creatorDocumentPdfFileName(const QString &title);

} // namespace orvel
