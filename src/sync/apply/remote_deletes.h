#pragma once

#include "domain/sync/sync_change.h"

#include <exception>

namespace orvel {

class SqlConnection;
struct SyncApplyContext;

enum class DeleteDisposition {
    applied,  // the local row left
    deferred, // parked as a deferred delete; nothing local changed
    noop,     // nothing local to delete
};

// The delete path of the apply store: removes the local row of a remote delete and what must
// leave with it, refuses a delete that would break local data (DeferredDeleteBlockedException,
// ActiveTimerDeleteBlockedException while the running timer holds it), and parks the delete
// for a later run when it must wait.
namespace remote_deletes {

// Remembers the remote deletion of package definitions, then deletes or defers. A refusal is
// undone before the delete is deferred; a dependant block propagates unless `deferDependants`.
DeleteDisposition applyDeleteOrDefer(SyncApplyContext &context, const SyncChange &change, bool deferDependants);
// Remembers the remote deletion and writes the deferred delete setting of the change.
void deferDelete(SyncApplyContext &context, const SyncChange &change);
void applyDelete(SyncApplyContext &context, const SyncChange &change);
// Runs the delete and undoes it whatever happens: the refusal that would block it, or null.
// Other errors propagate.
std::exception_ptr trialDeleteBlock(SyncApplyContext &context, const SyncChange &change);
bool isTimerBlock(const std::exception_ptr &block);
bool deleteTargetWouldChange(SqlConnection &transaction, const SyncChange &change);
bool noteFolderHasChildren(SqlConnection &transaction, const QString &folderSyncId);
void rebuildRoutineCompletionAggregate(SqlConnection &transaction, qint64 routineId, const QString &day);

} // namespace remote_deletes

using remote_deletes::deleteTargetWouldChange;

} // namespace orvel
