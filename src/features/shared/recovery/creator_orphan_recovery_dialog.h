#pragma once

#include "domain/repositories/creator_orphan_recovery_port.h"
#include "features/shared/recovery/creator_document_recovery_dialog.h"
#include "features/shared/recovery/recovery_answer.h"

#include <QList>
#include <functional>

class QDialog;
class QWidget;

namespace orvel {

// One page of the orphan list as the dialog shows it.
struct CreatorOrphanRecoveryViewPage {
    QList<CreatorRecoveryItem> entries;
    bool hasMore = false;
};

struct CreatorOrphanRecoveryDialogConfig {
    std::function<void(int pageIndex, RecoveryAnswer<CreatorOrphanRecoveryViewPage> done)> loadPage;
    std::function<void(const QString &id, RecoveryAnswer<DocumentRevisionSnapshot> done)> read;
    // Makes a separate new idea of the previewed snapshot; answers true once it exists.
    std::function<void(const QString &id, const DocumentRevisionSnapshot &previewed, RecoveryAnswer<bool> done)> copy;
};

// Opens "Yerel kurtarma kopyaları" ("creator-orphan-recovery-dialog") over the window of
// `context`: the local drafts and revisions of deleted ideas a page at a time, the chosen
// one's read-only preview, and "Ayrı kopya oluştur". `onResult` gets true when a copy was made
// (the dialog then closes), false when it was closed without one.
QDialog *showCreatorOrphanRecoveryDialog(QWidget *context, CreatorOrphanRecoveryDialogConfig config,
                                         std::function<void(bool copied)> onResult);

// The pages of the orphan store as the dialog asks for them: page N is read after page N - 1
// from the pages loaded so far, each verified; loading page N drops the pages after it.
class CreatorOrphanRecoveryPages {
public:
    explicit CreatorOrphanRecoveryPages(CreatorOrphanRecoveryPort &store) : _store(store) {}

    // RangeError "Geçersiz kurtarma sayfası." for an index below 0 or beyond the loaded pages.
    CreatorOrphanRecoveryViewPage load(int pageIndex);
    // StateError "Kurtarma kaydını yeniden seçin." for an id of no loaded page.
    DocumentRevisionSnapshot read(const QString &id);
    void copy(const QString &id, const DocumentRevisionSnapshot &previewed);

private:
    const CreatorOrphanRecoveryItem &_item(const QString &id) const;

    CreatorOrphanRecoveryPort &_store;
    std::vector<CreatorOrphanRecoveryPage> _pages;
};

// The dialog over the orphan store.
QDialog *showCreatorOrphanRecovery(QWidget *context, CreatorOrphanRecoveryPort &store,
                                   std::function<void(bool copied)> onResult);

} // namespace orvel
