#include "editor/pdf/creator_document_pdf_export.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"
#include "editor/pdf/creator_document_pdf_streamed_render.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// The faces registered on the UI thread, which keeps the font database's registrations; then on
// `workers` the faces read and the file made, so a long document never holds up the window. A
// failure of any step travels the same way, so it too arrives after this call.
void renderCreatorDocumentPdfOnWorkers(std::function<QByteArray(const EditorDocumentFontAssets &)> render,
                                       WorkerPool &workers, QObject *context, CreatorDocumentPdfDone done)
{
    std::exception_ptr registrationFailure;
    try {
        ensureEditorDocumentFontsLoaded();
    } catch (...) {
        registrationFailure = std::current_exception();
    }
    const auto bytes = std::make_shared<QByteArray>();
    workers.run(
        [bytes, render = std::move(render), registrationFailure] {
            if (registrationFailure)
                std::rethrow_exception(registrationFailure);
            *bytes = render(loadEditorDocumentFontAssets());
        },
        [bytes, done = std::move(done)](std::exception_ptr failure) {
            done(failure ? QByteArray() : std::move(*bytes), failure);
        },
        context);
}

} // namespace

// The pool outlives its jobs (its destructor waits for them), so a job may lend its threads.
void exportCreatorDocumentPdfLayout(CreatorDocumentPdfLayout layout, WorkerPool &workers, QObject *context,
                                    CreatorDocumentPdfDone done)
{
    auto made = std::make_shared<const CreatorDocumentPdfLayout>(std::move(layout));
    renderCreatorDocumentPdfOnWorkers(
        [made, &workers](const EditorDocumentFontAssets &assets) {
            return renderCreatorDocumentPdf(*made, assets, EditorPageGeometry::a4(), {}, &workers,
                                            creatorDocumentPdfHelpers());
        },
        workers, context, std::move(done));
}

void exportCreatorDocumentPdf(const QList<CreatorDocumentExportColumn> &columns, WorkerPool &workers,
                              QObject *context, CreatorDocumentPdfDone done, const QString &title)
{
    renderCreatorDocumentPdfOnWorkers(
        [columns, title, &workers](const EditorDocumentFontAssets &assets) {
            return renderCreatorDocumentPdfWhileProjecting(columns, assets, title, &workers,
                                                           creatorDocumentPdfHelpers());
        },
        workers, context, std::move(done));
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
