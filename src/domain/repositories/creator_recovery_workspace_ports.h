/*
 * Bundles three shared pointers into one value, so copies of the bundle share ownership of the
 * same port objects.
 */
#pragma once

#include "domain/repositories/creator_document_recovery_port.h"
#include "domain/repositories/creator_recovery_store_port.h"
#include "domain/repositories/creator_sync_conflicts_port.h"

#include <memory>

namespace orvel {

// The three recovery ports a creator document workspace receives.
struct CreatorRecoveryWorkspacePorts {
    std::shared_ptr<CreatorRecoveryStorePort> store;
    std::shared_ptr<CreatorDocumentRecoveryPort> documentRecovery;
    std::shared_ptr<CreatorSyncConflictsPort> syncConflicts;
};

inline CreatorRecoveryWorkspacePorts createCreatorRecoveryWorkspacePorts(
    std::shared_ptr<CreatorSyncConflictsPort> syncConflicts,
    std::shared_ptr<CreatorDocumentRecoveryPort> documentRecovery, std::shared_ptr<CreatorRecoveryStorePort> store)
{
    // Aggregate initialisation follows the member order, the reverse of the parameter order: store
    // comes last as an argument but first here. Moving passes ownership on without another
    // reference count.
    return CreatorRecoveryWorkspacePorts{std::move(store), std::move(documentRecovery), std::move(syncConflicts)};
}

} // namespace orvel
