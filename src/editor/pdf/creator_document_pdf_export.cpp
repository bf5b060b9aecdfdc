#include "editor/pdf/creator_document_pdf_export.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_renderer.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace orvel {

void exportCreatorDocumentPdfLayout(CreatorDocumentPdfLayout layout, WorkerPool &workers, QObject *context,
                                    CreatorDocumentPdfDone done)
{
    // A failure to load the faces travels the same way as one of the render, so it too arrives
    // after this call.
    std::optional<EditorDocumentFontAssets> assets;
    std::exception_ptr loadFailure;
    try {
        ensureEditorDocumentFontsLoaded();
        assets.emplace(loadEditorDocumentFontAssets());
    } catch (...) {
        loadFailure = std::current_exception();
    }
    const auto bytes = std::make_shared<QByteArray>();
    workers.run(
        [bytes, layout = std::move(layout), assets = std::move(assets), loadFailure] {
            if (loadFailure)
                std::rethrow_exception(loadFailure);
            *bytes = renderCreatorDocumentPdf(layout, *assets);
        },
        [bytes, done = std::move(done)](std::exception_ptr failure) {
            done(failure ? QByteArray() : std::move(*bytes), failure);
        },
        context);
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
