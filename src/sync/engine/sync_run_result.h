#pragma once

#include <QSet>
#include <QString>

namespace orvel {

// What one sync run did. Changes kept local are not counted here.
struct SyncRunResult {
    // Outbox entries sent, accepted and ignored alike.
    int pushed = 0;
    // Changes received: pull pages, a resumed page and snapshot records staged.
    int pulled = 0;
    // Remote changes, deferred deletes and a finalised snapshot's changes written locally.
    int applied = 0;
    // Received changes recognised as this device's own and skipped.
    int ownEchoes = 0;
    // The run stopped at a limit or with an unfinished snapshot; another should follow soon.
    bool hasMore = false;
    // Table names whose local rows the run changed.
    QSet<QString> touchedEntityTypes;

    bool operator==(const SyncRunResult &) const = default;
};

} // namespace orvel
