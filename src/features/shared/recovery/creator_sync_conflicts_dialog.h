#pragma once

#include "domain/repositories/creator_sync_conflicts_port.h"
#include "features/shared/recovery/recovery_answer.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

struct CreatorSyncConflictListItem {
    qint64 id = 0;
    QString title;
    std::optional<Instant> createdAt{};
};

struct CreatorSyncConflictListPage {
    QList<CreatorSyncConflictListItem> items; // newest first
    std::optional<qint64> nextCursor{};       // none on the last page
};

// The two sides of one conflict and what the conflict is about.
struct CreatorSyncConflictDisplay {
    std::optional<DocumentRevisionSnapshot> local;
    std::optional<DocumentRevisionSnapshot> incoming;
    QString explanation;
};

template <class T>
using CreatorSyncConflictDone = RecoveryAnswer<T>;

struct CreatorSyncConflictsDialogConfig {
    std::function<void(std::optional<qint64> cursor, CreatorSyncConflictDone<CreatorSyncConflictListPage> done)> loadPage;
    std::function<void(const CreatorSyncConflictListItem &item, CreatorSyncConflictDone<CreatorSyncConflictDisplay> done)>
        readConflict;
    // Makes a new idea of one side; answers with the new idea's title.
    std::function<void(const CreatorSyncConflictListItem &item, const CreatorSyncConflictDisplay &display, bool incoming,
                       CreatorSyncConflictDone<QString> done)>
        copyVersion;
};

// Opens "Sync çakışmaları" ("creator-sync-conflicts-dialog") over the window of `context`:
// the stored conflicts a page at a time, each conflict's local version and incoming change
// read-only, and, after a confirmation, either side copied out as a separate new idea. It
// changes nothing else. `onClosed` runs when it has closed.
QDialog *showCreatorSyncConflictsDialog(QWidget *context, CreatorSyncConflictsDialogConfig config,
                                        std::function<void()> onClosed);

// The dialog over the conflict store: `onResult` gets the result of the last copy made
// while it was open, or nothing when none was made.
QDialog *showCreatorSyncConflicts(QWidget *context, CreatorSyncConflictsPort &store,
                                  std::function<void(std::optional<CreatorDocumentRecoveryResult>)> onResult);

} // namespace orvel
