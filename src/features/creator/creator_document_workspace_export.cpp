/*
 * Starts an export of the workspace's columns to a text or PDF file. It refuses while a word is
 * still being composed, takes a snapshot of the blocks of each column, then hands the dialog
 * callbacks that write through the save dialog. The _exporting flag spans the time from opening
 * the dialog to its closing callback and blocks a second export meanwhile.
 */
#include "features/creator/creator_document_workspace.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/pdf/creator_document_pdf_export.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/shared/creator_document_export_dialog.h"
#include "ui/platform/qt_save_file_dialog.h"
#include "ui/widgets/snack_bar_overlay.h"

using namespace Qt::StringLiterals;

namespace orvel {

void CreatorDocumentWorkspace::showExport()
{
    if (_frozen || _busy || _exporting || !_sessions)
        return;
    // Every column takes part, the unopened ones too.
    QList<EditorDocumentController *> controllers;
    // at() yields a session for a column that has none yet, where peek() would not, so this loop
    // can open sessions.
    for (int index = 0; index < _sessions->document().count(); ++index)
        controllers << &_sessions->at(index).document();
    for (const EditorDocumentController *controller : controllers) {
        if (controller->compositionIsActive()) {
            SnackBarOverlay::of(this).showMessage(u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s, kSnackBarDuration);
            return;
        }
    }
    QList<CreatorDocumentExportColumn> columns;
    for (int index = 0; index < controllers.size(); ++index)
        columns << CreatorDocumentExportColumn(index, controllers[index]->exportBlocks());

    const CreatorWorkspaceSessions *exported = _sessions.get();
    const std::weak_ptr<int> alive = _alive;
    // A PDF is written only while the workspace still shows the document it was asked for.
    const auto available = [this, alive, exported] {
        // The token is tested first, because the other operands read members of a workspace that
        // may be gone. The sessions pointer is compared by address, never followed.
        return !alive.expired() && !_frozen && _exporting && _sessions.get() == exported;
    };
    _exporting = true;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    showCreatorDocumentExportDialog(
        this,
        {.columns = std::move(columns),
         .documentTitle = _parameters.title,
         .saveText =
             [this, available](const QString &text, CreatorDocumentExportFormat format, const QString &fileName,
                               CreatorDocumentSaveDone done) {
                 // A refusal still answers done, so the dialog isn't left waiting.
                 if (!available())
                     return done(false, nullptr);
                 saveCreatorDocumentExport(*_saveDialog, text, format, fileName, std::move(done));
             },
         .savePdf =
             [this, available](const QList<CreatorDocumentExportColumn> &pdfColumns, const QString &fileName,
                               CreatorDocumentSaveDone done) {
                 if (!available())
                     return done(false, nullptr);
                 // The check goes along as an argument too, since the document can change after
                 // this first test.
                 saveCreatorDocumentPdfExport(
                     [this, pdfColumns](CreatorDocumentPdfDone rendered) {
                         exportCreatorDocumentPdf(pdfColumns, *_workers, this, std::move(rendered));
                     },
                     fileName, *_saveDialog, available, std::move(done));
             }},
        [this, alive](bool written) {
            // Cancelling also lands here and must clear the flag, or later exports would return at
            // the guard.
            if (alive.expired())
                return;
            _exporting = false;
            if (written)
                SnackBarOverlay::of(this).showMessage(u"Belge dosyaya kaydedildi."_s, kSnackBarDuration);
        });
}

} // namespace orvel
