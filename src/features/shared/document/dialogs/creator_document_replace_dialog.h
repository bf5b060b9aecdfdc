#pragma once

#include "features/shared/document/dialogs/creator_document_replace_plan.h"
#include "features/shared/recovery/creator_recovery_availability.h"

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace orvel {

struct CreatorDocumentReplaceDialogConfig {
    QList<CreatorOverviewColumn> columns;
    std::shared_ptr<CreatorRecoveryAvailability> available;
    // Applies the reviewed plan; true when it was applied completely, false when nothing was.
    std::function<bool(const CreatorDocumentReplacePlan &plan)> apply;
    // The host's own words on undo and saving, shown under the preview.
    QString note;
};

// Opens "Belgede Bul ve Değiştir" ("creator-document-replace-dialog") over the window of
// `context`: a replacement is first reviewed (matches and changes per column), and only that
// reviewed plan, while every column is still as reviewed, can be applied, to all columns at
// once or to none. `onResult` gets the number of changed matches, or nothing on cancel.
QDialog *showCreatorDocumentReplaceDialog(QWidget *context, CreatorDocumentReplaceDialogConfig config,
                                          std::function<void(std::optional<int> changed)> onResult);

} // namespace orvel
