#include "ui/workspace/workspace_route.h"

#include <utility>

namespace orvel {

void WorkspaceRoute::onFinished(WorkspacePageFinished finished)
{
    _listener = std::move(finished);
    if (_finished)
        _report();
}

void WorkspaceRoute::finish(std::exception_ptr error)
{
    if (_finished)
        return;
    _finished = true;
    _error = std::move(error);
    _report();
}

void WorkspaceRoute::_report()
{
    // Taken out first: the listener may drop the last reference to this route.
    auto listener = std::exchange(_listener, nullptr);
    if (listener)
        listener(_error);
}

} // namespace orvel
