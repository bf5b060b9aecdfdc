#include "providers/shell/editor_transition_providers.h"

#include "providers/core_providers.h"

namespace orvel {

const NotifierProvider<EditorTransitionCoordinator> editorTransitionCoordinatorProvider(
    "editorTransitionCoordinatorProvider", [](ProviderRef &) { return std::make_shared<EditorTransitionCoordinator>(); });

// No sync run exists in this program to pause, so the restore is built without a pause
// starter, as in a run with sync switched off.
const Provider<std::shared_ptr<EditorDatabaseRestorePort>> editorDatabaseRestoreProvider(
    "editorDatabaseRestoreProvider", [](ProviderRef &ref) -> std::shared_ptr<EditorDatabaseRestorePort> {
        return std::make_shared<EditorDatabaseRestore>(*ref.watch(appDatabaseProvider),
                                                       ref.watchController(editorTransitionCoordinatorProvider),
                                                       ref.workers());
    });

} // namespace orvel
