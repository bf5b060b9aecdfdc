/*
 * Declares the creator recovery ports as providers of interface pointers, so code that includes
 * this header names the ports and not the SQLite classes behind them.
 */
#pragma once

#include "domain/repositories/creator_archive_recovery_port.h"
#include "domain/repositories/creator_orphan_recovery_port.h"
#include "domain/repositories/creator_recovery_workspace_ports.h"
#include "providers/container/provider.h"

#include <memory>

namespace orvel {

// The document recovery ports, each over the process's one database.
extern const Provider<std::shared_ptr<CreatorRecoveryStorePort>> creatorRecoveryPortProvider;
extern const Provider<std::shared_ptr<CreatorDocumentRecoveryPort>> creatorDocumentRecoveryPortProvider;
extern const Provider<std::shared_ptr<CreatorSyncConflictsPort>> creatorSyncConflictsPortProvider;
// A value, not a shared pointer: it groups the sync conflict, document recovery and recovery store
// ports declared above.
extern const Provider<CreatorRecoveryWorkspacePorts> creatorRecoveryWorkspacePortsProvider;
extern const Provider<std::shared_ptr<CreatorOrphanRecoveryPort>> creatorOrphanRecoveryPortProvider;
extern const Provider<std::shared_ptr<CreatorArchiveRecoveryPort>> creatorArchiveRecoveryPortProvider;

} // namespace orvel
