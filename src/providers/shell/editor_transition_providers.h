#pragma once

#include "providers/container/controller_provider.h"
#include "providers/container/provider.h"
#include "services/editor_transition/editor_database_restore.h"
#include "services/editor_transition/editor_transition_coordinator.h"

namespace orvel {

// The process's one editor transition coordinator: the window's barrier, the editors and the
// operations that replace or rebind the database share it.
extern const NotifierProvider<EditorTransitionCoordinator> editorTransitionCoordinatorProvider;
// The backup restore that the settings page runs.
extern const Provider<std::shared_ptr<EditorDatabaseRestorePort>> editorDatabaseRestoreProvider;

} // namespace orvel
