#pragma once

#include "ui/workspace/desktop_workspace_location.h"
#include "core/utils/change_notifier.h"

#include <map>
#include <memory>
#include <optional>

namespace orvel {

using DesktopWorkspaceLocationMap = std::map<WorkspaceSection, DesktopWorkspaceLocation>;

// The current location of each section, published as a new map on every change; a map once
// published never changes, so a reader may keep it.
class DesktopWorkspaceLocations : public ChangeNotifier {
public:
    DesktopWorkspaceLocations() : _value(std::make_shared<const DesktopWorkspaceLocationMap>()) {}

    std::shared_ptr<const DesktopWorkspaceLocationMap> value() const { return _value; }
    std::optional<DesktopWorkspaceLocation> of(WorkspaceSection section) const;

private:
    friend class DesktopWorkspaceRoutes;
    // Publishes a copy with the location stored under its section.
    void store(const DesktopWorkspaceLocation &location);

    std::shared_ptr<const DesktopWorkspaceLocationMap> _value;
};

} // namespace orvel
