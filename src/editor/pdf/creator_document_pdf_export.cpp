#include "editor/pdf/creator_document_pdf_export.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// The faces registered on the UI thread, which keeps the font database's registrations; then on
// `workers` the faces read, the layout made and the render, so a long document never holds up
// the window. A failure of any step travels the same way, so it too arrives after this call.
void renderCreatorDocumentPdfOnWorkers(std::function<CreatorDocumentPdfLayout()> prepare, WorkerPool &workers,
                                       QObject *context, CreatorDocumentPdfDone done, const QString &title = {})
{
    std::exception_ptr registrationFailure;
    try {
        ensureEditorDocumentFontsLoaded();
    } catch (...) {
        registrationFailure = std::current_exception();
    }
    const auto bytes = std::make_shared<QByteArray>();
    // The pool outlives the job (its destructor waits for it), so the job may lend its threads.
    workers.run(
        [bytes, prepare = std::move(prepare), registrationFailure, title, &workers] {
            if (registrationFailure)
                std::rethrow_exception(registrationFailure);
            const EditorDocumentFontAssets assets = loadEditorDocumentFontAssets();
            *bytes = renderCreatorDocumentPdf(prepare(), assets, EditorPageGeometry::a4(), title, &workers,
                                              creatorDocumentPdfHelpers());
        },
        [bytes, done = std::move(done)](std::exception_ptr failure) {
            done(failure ? QByteArray() : std::move(*bytes), failure);
        },
        context);
}

} // namespace

void exportCreatorDocumentPdfLayout(CreatorDocumentPdfLayout layout, WorkerPool &workers, QObject *context,
                                    CreatorDocumentPdfDone done)
{
    auto made = std::make_shared<CreatorDocumentPdfLayout>(std::move(layout));
    renderCreatorDocumentPdfOnWorkers([made] { return std::move(*made); }, workers, context, std::move(done));
}

void exportCreatorDocumentPdf(const QList<CreatorDocumentExportColumn> &columns, WorkerPool &workers,
                              QObject *context, CreatorDocumentPdfDone done, const QString &title)
{
    renderCreatorDocumentPdfOnWorkers(
        [columns, &workers] { return projectCreatorDocumentPdfLayout(columns, &workers, creatorDocumentPdfHelpers()); },
        workers, context, std::move(done), title);
}

void saveCreatorDocumentPdfExport(const CreatorDocumentPdfRender &render, const QString &fileName,
                                  SaveFileDialog &dialog, const std::function<bool()> &isAvailable,
                                  CreatorDocumentSaveDone done)
{
    if (isAvailable && !isAvailable()) {
        done(false, nullptr);
        return;
    }
    render([&dialog, fileName, isAvailable, done = std::move(done)](QByteArray bytes, std::exception_ptr failure) {
        if (failure) {
            done(false, failure);
            return;
        }
        if (isAvailable && !isAvailable()) {
            done(false, nullptr);
            return;
        }
        saveCreatorDocumentFile(dialog, u"Belgeyi PDF olarak dışa aktar"_s, bytes, fileName, done);
    });
}

} // namespace orvel
