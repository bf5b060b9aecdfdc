#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_revision_snapshot.h"
#include "features/shared/recovery/creator_recovery_availability.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

// One entry of a recovery list: a local draft ("draft:" + session id) or a stored revision
// ("revision:" + revision id) of the open document, or an orphaned document.
struct CreatorRecoveryItem {
    QString id;
    Instant changedAt;
    bool isDraft = false;
    std::optional<qint64> sequence{}; // a draft's sequence, or a revision's number
    std::optional<QString> title{};
    bool readable = true;

    // Entries are one entry when their ids are.
    bool operator==(const CreatorRecoveryItem &other) const { return id == other.id; }
};

// What the user chose in the recovery dialog: the entry, the very snapshot previewed and
// confirmed, and whether to make a separate copy of it instead of restoring it.
struct CreatorRecoverySelection {
    CreatorRecoveryItem item;
    DocumentRevisionSnapshot snapshot;
    bool asCopy = false;
};

// Answers a preview request once: the snapshot, nothing when the entry cannot be shown, or
// a failure.
using CreatorRecoveryPreviewDone =
    std::function<void(std::optional<DocumentRevisionSnapshot> snapshot, std::exception_ptr failure)>;
using CreatorRecoveryPreviewLoader = std::function<void(const CreatorRecoveryItem &item, CreatorRecoveryPreviewDone done)>;

struct CreatorDocumentRecoveryDialogConfig {
    // Drafts newest first, then revisions newest first.
    QList<CreatorRecoveryItem> entries;
    CreatorRecoveryPreviewLoader loadPreview;
    std::shared_ptr<CreatorRecoveryAvailability> available;
    // Opens the document's sync conflicts over this dialog; none disables the button.
    std::function<void()> onSyncConflicts{};
};

// Opens "Belge geçmişi ve kurtarma" ("creator-document-recovery-dialog") over the window of
// `context`: the document's drafts ("Taslaklar") and revisions ("Geçmiş sürümler"), the
// read-only preview of the chosen one, and "Sync çakışmaları", "Vazgeç", "Ayrı kopya oluştur"
// and, after a confirmation, "Bu sürüme dön". The dialog writes nothing: `onResult` gets the
// selection, or nothing when the dialog was closed without one. While `available` is false
// the shown preview stays readable but nothing can be loaded, restored or copied.
QDialog *showCreatorDocumentRecoveryDialog(QWidget *context, CreatorDocumentRecoveryDialogConfig config,
                                           std::function<void(std::optional<CreatorRecoverySelection>)> onResult);

} // namespace orvel
