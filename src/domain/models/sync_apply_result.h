#pragma once

#include <QSet>
#include <QString>

namespace orvel {

// What applying one pulled page (or one snapshot) did: the cursor reached, the remote changes
// written, this device's own changes coming back, the remote changes kept out by newer local
// ones, the changes this device refused for good and set aside, and the entity types touched.
struct SyncApplyResult {
    qint64 cursor = 0;
    int appliedCount = 0;
    int ownEchoCount = 0;
    int conflictCount = 0;
    int setAsideCount = 0;
    QSet<QString> touchedEntityTypes;

    bool operator==(const SyncApplyResult &) const = default;
};

// What one retry of the deferred deletes did, and whether a full snapshot must repair them.
struct SyncDeferredDeleteResult {
    int appliedCount = 0;
    QSet<QString> touchedEntityTypes;
    bool snapshotRepairRequired = false;

    bool operator==(const SyncDeferredDeleteResult &) const = default;
};

} // namespace orvel
