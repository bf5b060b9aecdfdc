#pragma once

#include "domain/document/export/creator_document_export_column.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvel {

class EditorDocumentFontAssets;
class WorkerPool;

// The bytes, and the failure, of renderCreatorDocumentPdf(projectCreatorDocumentPdfLayout(columns))
// with `title`, made with the drawing beside the projection: the rows are projected and each
// complete page's text shaped on the calling thread and up to `helpers` threads of
// `helperPool`, while a thread of the render's own draws the pages in order as they arrive. A
// projection failure comes first, then the first page in order whose glyphs the faces lack,
// then the first page that cannot be shaped or drawn. Needs the document family registered
// (ensureEditorDocumentFontsLoaded); runs on any thread.
QByteArray renderCreatorDocumentPdfWhileProjecting(const QList<CreatorDocumentExportColumn> &columns,
                                                   const EditorDocumentFontAssets &assets, const QString &title,
                                                   WorkerPool *helperPool, int helpers);

} // namespace orvel
