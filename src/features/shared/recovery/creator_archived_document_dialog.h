#pragma once

#include "domain/repositories/creator_archive_recovery_port.h"
#include "features/shared/recovery/recovery_answer.h"

#include <functional>

class QDialog;
class QWidget;

namespace orvel {

// Opens "Silinen içerik" ("creator-archived-document-dialog") over the window of `context`:
// the archived idea's document read-only and "İçeriği geri getir", which runs `restore`.
// `onResult` gets true once the restore succeeded (the dialog then closes), false when it
// was closed without one; a failed restore says so and leaves the dialog open.
QDialog *showCreatorArchivedDocumentDialog(QWidget *context, DocumentRevisionSnapshot snapshot,
                                           std::function<void(RecoveryAnswer<bool> done)> restore,
                                           std::function<void(bool restored)> onResult);

// The dialog over the archive store, restoring exactly the preview that was read.
QDialog *showCreatorArchivedDocument(QWidget *context, CreatorArchiveRecoveryPort &store,
                                     const CreatorArchivedDocumentPreview &preview,
                                     std::function<void(bool restored)> onResult);

} // namespace orvel
