#include "editor/pdf/creator_document_pdf_export.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// The steps on the UI thread (the faces registered and read, then the layout made), then the
// render on `workers`. A failure of the first steps travels the same way as one of the render,
// so it too arrives after this call.
void renderCreatorDocumentPdfOnWorkers(const std::function<CreatorDocumentPdfLayout()> &prepare, WorkerPool &workers,
                                       QObject *context, CreatorDocumentPdfDone done)
{
    std::optional<EditorDocumentFontAssets> assets;
    std::optional<CreatorDocumentPdfLayout> layout;
    std::exception_ptr prepareFailure;
    try {
        ensureEditorDocumentFontsLoaded();
        assets.emplace(loadEditorDocumentFontAssets());
        layout.emplace(prepare());
    } catch (...) {
        prepareFailure = std::current_exception();
    }
    const auto bytes = std::make_shared<QByteArray>();
    workers.run(
        [bytes, layout = std::move(layout), assets = std::move(assets), prepareFailure] {
            if (prepareFailure)
                std::rethrow_exception(prepareFailure);
            *bytes = renderCreatorDocumentPdf(*layout, *assets);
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
    renderCreatorDocumentPdfOnWorkers([&layout] { return std::move(layout); }, workers, context, std::move(done));
}

void exportCreatorDocumentPdf(const QList<CreatorDocumentExportColumn> &columns, WorkerPool &workers,
                              QObject *context, CreatorDocumentPdfDone done)
{
    renderCreatorDocumentPdfOnWorkers([&columns] { return projectCreatorDocumentPdfLayout(columns); }, workers,
                                      context, std::move(done));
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
