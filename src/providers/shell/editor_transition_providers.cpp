/*
 * Builds the editor transition coordinator and the database restore that works with it. The
 * restore receives the same coordinator instance that other watchers of the provider get, so its
 * transitions are coordinated with theirs. It also takes the worker pool and a starter for pausing
 * sync.
 */
#include "providers/shell/editor_transition_providers.h"

#include "providers/core_providers.h"
#include "providers/sync/coordinator_transition_sync_pause.h"
#include "sync/config/sync_account_config.h"

namespace orvel {

const NotifierProvider<EditorTransitionCoordinator> editorTransitionCoordinatorProvider(
    "editorTransitionCoordinatorProvider", [](ProviderRef &) { return std::make_shared<EditorTransitionCoordinator>(); });

// With sync switched off in this run there is no sync run to pause.
const Provider<std::shared_ptr<EditorDatabaseRestorePort>> editorDatabaseRestoreProvider(
    "editorDatabaseRestoreProvider", [](ProviderRef &ref) -> std::shared_ptr<EditorDatabaseRestorePort> {
        // The database pointer is dereferenced, so a database must exist before this provider is
        // first built.
        return std::make_shared<EditorDatabaseRestore>(
            *ref.watch(appDatabaseProvider), ref.watchController(editorTransitionCoordinatorProvider), ref.workers(),
            SyncAccountConfig::enabled() ? CoordinatorTransitionSyncPause::starter(ref.workers())
                                         : TransitionSyncPauseStarter());
    });

} // namespace orvel
