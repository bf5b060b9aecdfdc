#pragma once

#include <exception>
#include <functional>

class QWidget;

namespace orvel {

// Builds the page of a detail route when its navigator shows it.
using WorkspacePageBuilder = std::function<QWidget *()>;
// Hears that a page has finished: no error once it was popped, or the error that ended the wait.
using WorkspacePageFinished = std::function<void(std::exception_ptr error)>;

// One detail page pushed on a navigator. The navigator finishes the route once the page has
// been popped and its exit has completed; whoever pushed it hears that exactly once.
class WorkspaceRoute {
public:
    explicit WorkspaceRoute(WorkspacePageBuilder page) : _page(std::move(page)) {}
    WorkspaceRoute(const WorkspaceRoute &) = delete;
    WorkspaceRoute &operator=(const WorkspaceRoute &) = delete;

    const WorkspacePageBuilder &page() const { return _page; }
    bool isFinished() const { return _finished; }

    // Runs `finished` when the route finishes, or at once when it already has.
    void onFinished(WorkspacePageFinished finished);
    // Called by the navigator; only the first call counts.
    void finish(std::exception_ptr error = nullptr);

private:
    void _report();

    WorkspacePageBuilder _page;
    WorkspacePageFinished _listener;
    std::exception_ptr _error;
    bool _finished = false;
};

} // namespace orvel
