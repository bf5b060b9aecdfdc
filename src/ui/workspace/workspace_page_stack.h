#pragma once

#include "ui/workspace/workspace_navigator.h"

#include <QStackedWidget>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {

class WorkspaceTab;

// The page stack of one tab or of a window: its root page under the detail pages pushed on
// it, of which only the top one shows. The pages below stay alive with their state.
class WorkspacePageStack : public QStackedWidget, public WorkspaceNavigator {
public:
    explicit WorkspacePageStack(QWidget *rootPage, QWidget *parent = nullptr);
    // Finishes every page still open: it leaves the screen with the stack.
    ~WorkspacePageStack() override;

    // The nearest stack at or above `widget`, or null.
    static WorkspacePageStack *nearest(const QWidget *widget);

    void push(std::shared_ptr<WorkspaceRoute> route) override;
    // A pushed page lies above the root page.
    bool canPop() const { return !_pushed.empty(); }
    // Asks the top pushed page to close; a page refuses by ignoring its close event. Whether
    // it was popped.
    bool maybePop();
    // Pops from the top down until the root page shows or a page refuses.
    void popToRoot();

    // Hears every push and pop.
    void setRouteObserver(std::function<void()> observer) { _observer = std::move(observer); }

private:
    struct Pushed {
        QWidget *page;
        std::shared_ptr<WorkspaceRoute> route;
    };
    void _routeChanged() const;

    std::vector<Pushed> _pushed;
    std::function<void()> _observer;
};

// A section chosen by name (the sidebar, a pane's section menu) shows its own page: the detail
// pages pushed over it in `tab`, such as the timer history the dock opened there, are closed
// from the top down until one refuses.
void showWorkspaceTabRootPage(const WorkspaceTab &tab);

} // namespace orvel
