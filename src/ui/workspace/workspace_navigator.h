#pragma once

#include "ui/workspace/workspace_route.h"

#include <memory>

namespace orvel {

// The page stack of one tab (or of a window), built by the workspace view.
class WorkspaceNavigator {
public:
    virtual ~WorkspaceNavigator() = default;

    // Shows the route's page above the navigator's pages and finishes the route once that
    // page has been popped and has left the screen.
    virtual void push(std::shared_ptr<WorkspaceRoute> route) = 0;
};

} // namespace orvel
