#pragma once

#include "ui/workspace/workspace_page_registry.h"
#include "core/utils/state_controller.h"

namespace orvel {

// The creator and collaboration switches as the workspace pages see them; whoever reads the
// stored switches sets them here, and every page listening hears each change.
class WorkspaceFeatureSwitches : public StateController<WorkspaceFeatures> {
public:
    explicit WorkspaceFeatureSwitches(WorkspaceFeatures initial = {}) : StateController(initial) {}

    void set(WorkspaceFeatures features) { setState(features); }
};

} // namespace orvel
