/*
 * Keeps one location per section by copying the map, replacing the entry, swapping the pointer and
 * only then notifying, so listeners read the new map while earlier holders keep theirs.
 */
#include "ui/workspace/desktop_workspace_locations.h"

namespace orvel {

std::optional<DesktopWorkspaceLocation> DesktopWorkspaceLocations::of(WorkspaceSection section) const
{
    const auto found = _value->find(section);
    return found == _value->end() ? std::nullopt : std::optional(found->second);
}

void DesktopWorkspaceLocations::store(const DesktopWorkspaceLocation &location)
{
    auto next = std::make_shared<DesktopWorkspaceLocationMap>(*_value);
    next->insert_or_assign(location.section, location);
    _value = std::move(next);
    notifyListeners();
}

} // namespace orvel
