#pragma once

#include "domain/document/export/creator_document_export_save.h"
#include "editor/pdf/creator_document_pdf_layout.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace orvel {

class SaveFileDialog;
class WorkerPool;

// Once, on the UI thread: the PDF's bytes, or what stopped the render (no bytes then).
using CreatorDocumentPdfDone = std::function<void(QByteArray bytes, std::exception_ptr failure)>;
// Renders a document's PDF and reports through the callback.
using CreatorDocumentPdfRender = std::function<void(CreatorDocumentPdfDone done)>;

// Renders `layout` as renderCreatorDocumentPdf does. The document faces are registered here, on
// the UI thread; reading them, the glyph check, the shaping (on creatorDocumentPdfHelpers()
// threads beside the job's), the drawing and the serialisation run on `workers`, so a long
// document never holds up the window. `done` is never called within this
// call, and not at all once `context` is gone.
void exportCreatorDocumentPdfLayout(CreatorDocumentPdfLayout layout, WorkerPool &workers, QObject *context,
                                    CreatorDocumentPdfDone done);

// A document's PDF: the columns projected onto the editor's A4 pages
// (projectCreatorDocumentPdfLayout) on `workers` too, its rows on one thread per core, and
// rendered as exportCreatorDocumentPdfLayout does, each page drawn as soon as it and those
// before it are complete (renderCreatorDocumentPdfWhileProjecting), `title` in the file's
// metadata. A projection failure reaches `done` as well.
void exportCreatorDocumentPdf(const QList<CreatorDocumentExportColumn> &columns, WorkerPool &workers,
                              QObject *context, CreatorDocumentPdfDone done, const QString &title = {});

// The PDF save action's steps: false at once when `isAvailable` says no; else the bytes from
// `render`, then `isAvailable` asked again (the document may have closed or frozen meanwhile;
// false: nothing is shown), then the save dialog titled "Belgeyi PDF olarak dışa aktar" with
// `fileName` suggested. A render or write failure reaches `done`.
void saveCreatorDocumentPdfExport(const CreatorDocumentPdfRender &render, const QString &fileName,
                                  SaveFileDialog &dialog, const std::function<bool()> &isAvailable,
                                  CreatorDocumentSaveDone done);

} // namespace orvel
