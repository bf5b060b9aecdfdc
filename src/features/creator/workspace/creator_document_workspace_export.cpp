/*
 * Exports the document's columns through a dialog that can save text or a PDF. The columns' blocks
 * are gathered up front and handed to the dialog by value, while the save actions get a check they
 * can ask whether the workspace still stands as it did. `_exporting` spans the time from the
 * request to the dialog's closing answer.
 */
#include "features/creator/workspace/creator_document_workspace.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/session/creator_workspace_sessions.h"
#include "features/shared/document/dialogs/creator_document_export_actions.h"
#include "features/shared/document/dialogs/creator_document_export_dialog.h"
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
    for (int index = 0; index < _sessions->document().count(); ++index)
        controllers << &_sessions->at(index).document();
    // Checked over all columns before any blocks are taken: one composing column refuses the whole
    // export, and as `_exporting` is still false the user can retry at once.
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
        // `alive` comes first so that no member is read once the workspace is gone. `exported` is
        // only compared by address, never dereferenced, since a rebuild may have replaced those
        // sessions.
        return !alive.expired() && !_frozen && _exporting && _sessions.get() == exported;
    };
    // Set before the dialog opens, because `available` requires it and a second request must stop
    // at the guard above.
    _exporting = true;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    auto [saveText, savePdf] = creatorDocumentExportActions(*_saveDialog, *_workers, this, available);
    showCreatorDocumentExportDialog(
        this,
        {.columns = std::move(columns),
         .documentTitle = _parameters.title,
         .saveText = std::move(saveText),
         .savePdf = std::move(savePdf)},
        [this, alive](bool written) {
            if (alive.expired())
                return;
            _exporting = false;
            if (written)
                SnackBarOverlay::of(this).showMessage(u"Belge dosyaya kaydedildi."_s, kSnackBarDuration);
            handKeyboardToActiveEditor();
        });
}

} // namespace orvel
