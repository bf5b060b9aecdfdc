#pragma once

#include "services/editor_transition/editor_database_restore.h"

namespace orvel {

class WorkerPool;

// Pauses every sync run of the session namespace through the authenticated coordinator, for an
// account attempt or a restore; the wait for the running sync happens on the worker pool.
TransitionSyncPauseStarter coordinatorSyncPauseStarter(WorkerPool &workers);

} // namespace orvel
