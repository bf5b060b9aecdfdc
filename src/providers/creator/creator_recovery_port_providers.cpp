/*
 * Binds the creator recovery ports to their SQLite implementations, each constructed over the
 * database that `appDatabaseProvider` supplies. Callers receive shared pointers to the port
 * interfaces. Three of the ports are also grouped into one value, which is assembled from the port
 * providers and does not open its own path to the database. The orphan and archive ports stay
 * outside that group.
 */
#include "providers/creator/creator_recovery_port_providers.h"

#include "data/repositories/sqlite_creator_archive_recovery.h"
#include "data/repositories/sqlite_creator_document_recovery.h"
#include "data/repositories/sqlite_creator_orphan_recovery.h"
#include "data/repositories/sqlite_document_recovery_store.h"
#include "providers/core_providers.h"
#include "sync/recovery/sqlite_creator_sync_conflicts.h"

namespace orvel {

// The return type is spelled out so that the lambda yields the port pointer, not the pointer to
// the concrete class that `make_shared` returns.
const Provider<std::shared_ptr<CreatorRecoveryStorePort>> creatorRecoveryPortProvider(
    "creatorRecoveryPortProvider", [](ProviderRef &ref) -> std::shared_ptr<CreatorRecoveryStorePort> {
        // The database is passed as an object, so the watched pointer must not be null here.
        return std::make_shared<SqliteDocumentRecoveryStore>(*ref.watch(appDatabaseProvider));
    });

const Provider<std::shared_ptr<CreatorDocumentRecoveryPort>> creatorDocumentRecoveryPortProvider(
    "creatorDocumentRecoveryPortProvider", [](ProviderRef &ref) -> std::shared_ptr<CreatorDocumentRecoveryPort> {
        return std::make_shared<SqliteCreatorDocumentRecovery>(*ref.watch(appDatabaseProvider));
    });

const Provider<std::shared_ptr<CreatorSyncConflictsPort>> creatorSyncConflictsPortProvider(
    "creatorSyncConflictsPortProvider", [](ProviderRef &ref) -> std::shared_ptr<CreatorSyncConflictsPort> {
        return std::make_shared<SqliteCreatorSyncConflicts>(*ref.watch(appDatabaseProvider));
    });

// The ports are watched, so the group is built again when one of them is replaced and does not
// keep the old one.
const Provider<CreatorRecoveryWorkspacePorts> creatorRecoveryWorkspacePortsProvider(
    "creatorRecoveryWorkspacePortsProvider", [](ProviderRef &ref) {
        return createCreatorRecoveryWorkspacePorts(ref.watch(creatorSyncConflictsPortProvider),
                                                   ref.watch(creatorDocumentRecoveryPortProvider),
                                                   ref.watch(creatorRecoveryPortProvider));
    });

const Provider<std::shared_ptr<CreatorOrphanRecoveryPort>> creatorOrphanRecoveryPortProvider(
    "creatorOrphanRecoveryPortProvider", [](ProviderRef &ref) -> std::shared_ptr<CreatorOrphanRecoveryPort> {
        return std::make_shared<SqliteCreatorOrphanRecovery>(*ref.watch(appDatabaseProvider));
    });

const Provider<std::shared_ptr<CreatorArchiveRecoveryPort>> creatorArchiveRecoveryPortProvider(
    "creatorArchiveRecoveryPortProvider", [](ProviderRef &ref) -> std::shared_ptr<CreatorArchiveRecoveryPort> {
        return std::make_shared<SqliteCreatorArchiveRecovery>(*ref.watch(appDatabaseProvider));
    });

} // namespace orvel
