/*
 * Builds the two save callbacks that an export dialog calls, one for text and one for PDF. Both
 * first ask whether saving is still available and, if not, report at once that nothing was written
 * and nothing failed. Text is already rendered and goes straight to the save dialog, while the PDF
 * action passes on a render step and the same availability check.
 */
#include "features/shared/document/dialogs/creator_document_export_actions.h"

#include "editor/pdf/creator_document_pdf_export.h"

namespace orvel {

std::pair<CreatorDocumentTextSaveAction, CreatorDocumentPdfSaveAction>
creatorDocumentExportActions(SaveFileDialog &dialog, WorkerPool &workers, QObject *context,
                             std::function<bool()> available)
{
    CreatorDocumentTextSaveAction text = [&dialog, available](const QString &exported,
                                                              CreatorDocumentExportFormat format,
                                                              const QString &fileName, CreatorDocumentSaveDone done) {
        if (!available())
            return done(false, nullptr);
        saveCreatorDocumentExport(dialog, exported, format, fileName, std::move(done));
    };
    CreatorDocumentPdfSaveAction pdf = [&dialog, &workers, context, available](
                                           const QList<CreatorDocumentExportColumn> &columns, const QString &title,
                                           const QString &fileName, CreatorDocumentSaveDone done) {
        if (!available())
            return done(false, nullptr);
        // The render step holds its own copies of the columns and title, because the action
        // receives them only as references that may be gone when it runs.
        saveCreatorDocumentPdfExport(
            [&workers, context, columns, title](CreatorDocumentPdfDone rendered) {
                exportCreatorDocumentPdf(columns, workers, context, std::move(rendered), title);
            },
            fileName, dialog, available, std::move(done));
    };
    return {std::move(text), std::move(pdf)};
}

} // namespace orvel
