/*
 * Listens to the editor transition coordinator and reloads the persisted data views when its view
 * epoch moves. The constructor takes the current epoch and restore generation as baselines, and
 * each notification is compared with them. The destructor removes the listener because its
 * callback captures this object.
 */
#include "app/startup/editor_transition_refresh.h"

#include "core/database/handle/app_database.h"
#include "providers/container/provider_container.h"
#include "providers/core_providers.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/persisted_data_view_invalidator.h"
#include "providers/shell/editor_transition_providers.h"

namespace orvel {

EditorTransitionRefresh::EditorTransitionRefresh(ProviderContainer &container)
    : _container(container), _coordinator(container.controller(editorTransitionCoordinatorProvider)),
      _viewEpoch(_coordinator->viewEpoch()), _restoreGeneration(container.read(appDatabaseProvider)->restoreGeneration())
{
    _listener = _coordinator->addListener([this] { _refresh(); });
}

EditorTransitionRefresh::~EditorTransitionRefresh() { _coordinator->removeListener(_listener); }

void EditorTransitionRefresh::_refresh()
{
    if (_coordinator->viewEpoch() == _viewEpoch)
        return;
    _viewEpoch = _coordinator->viewEpoch();
    invalidatePersistedDataViews(_container.ref());
    const qint64 generation = _container.read(appDatabaseProvider)->restoreGeneration();
    // If the epoch goes from 4 to 5 while the generation stays 2, only the views reload; a changed
    // generation goes on to the steps below.
    if (generation == _restoreGeneration)
        return;
    _restoreGeneration = generation;
    _container.invalidate(focusTimerProvider);
    invalidateRestoredSyncInstallation(_container.ref());
}

} // namespace orvel
