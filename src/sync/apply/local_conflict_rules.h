#pragma once

#include "domain/sync/sync_change.h"

#include <QStringList>
#include <optional>

namespace orvel {

struct SyncApplyContext;

// What happens to a remote change, given the entity's queued local changes and receipts.
enum class LocalConflictDecision {
    applyRemote,  // apply it; the local changes it outdated are gone
    keepLocal,    // keep the local row and its queue; the remote version stays recoverable
    keepLocalOwn, // this device's own change came back; nothing to do
};

struct LocalConflictOptions {
    std::optional<QString> ownDeviceId{};
    // Treat a delete of a reversible link as final (the links that leave with a deleted parent).
    bool forceFinalDelete = false;
};

// Decides one remote change inside the apply transaction, before the entity is touched. May
// drop the entity's outdated queued changes, record a sync_conflicts row, consume a receipt,
// merge custom field options and delete in-flight rows of ignored claims; throws
// LiveLeaseException while a push holds the entity.
LocalConflictDecision prepareLocalConflict(SyncApplyContext &context, const SyncChange &change,
                                           const LocalConflictOptions &options = {});

// The columns of an entity's queued local change (an intent) that the decision reads.
QStringList localIntentColumns();

// Links whose delete a newer local re-creation may overrule.
bool isReversibleLink(const QString &entityType);

} // namespace orvel
