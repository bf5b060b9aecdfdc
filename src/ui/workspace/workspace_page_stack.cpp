#include "ui/workspace/workspace_page_stack.h"

#include "ui/workspace/workspace_page_type_ahead.h"
#include "ui/workspace/workspace_route.h"
#include "ui/workspace/workspace_tab.h"

#include <QAbstractButton>

namespace orvel {

WorkspacePageStack::WorkspacePageStack(QWidget *rootPage, QWidget *parent) : QStackedWidget(parent)
{
    addWidget(rootPage);
}

WorkspacePageStack::~WorkspacePageStack()
{
    auto pushed = std::move(_pushed);
    _observer = nullptr;
    for (auto it = pushed.rbegin(); it != pushed.rend(); ++it)
        it->route->finish();
}

WorkspacePageStack *WorkspacePageStack::nearest(const QWidget *widget)
{
    for (auto *at = const_cast<QWidget *>(widget); at; at = at->parentWidget()) {
        if (auto *stack = dynamic_cast<WorkspacePageStack *>(at))
            return stack;
    }
    return nullptr;
}

void WorkspacePageStack::push(std::shared_ptr<WorkspaceRoute> route)
{
    QWidget *page = route->page()();
    // Recorded before the page shows, so that it finds the stack able to pop it back.
    _pushed.push_back({page, std::move(route)});
    addWidget(page);
    setCurrentWidget(page);
    // The stack hands the keyboard on to the page's first widget that takes it. A button there
    // would take a space typed while the page still opens as a press: the page holds the
    // keyboard itself until one of its fields takes it, and what was typed meanwhile goes there.
    const QWidget *focus = window()->focusWidget();
    if (qobject_cast<const QAbstractButton *>(focus) && page->isAncestorOf(focus)) {
        page->setFocus(Qt::OtherFocusReason);
        WorkspacePageTypeAhead::start(*page);
    }
    _routeChanged();
}

bool WorkspacePageStack::maybePop()
{
    if (_pushed.empty())
        return false;
    QWidget *page = _pushed.back().page;
    if (!page->close())
        return false;
    const auto route = _pushed.back().route;
    _pushed.pop_back();
    removeWidget(page);
    setCurrentIndex(count() - 1);
    page->deleteLater();
    route->finish();
    _routeChanged();
    return true;
}

void WorkspacePageStack::popToRoot()
{
    while (maybePop()) {
    }
}

void WorkspacePageStack::_routeChanged() const
{
    if (_observer)
        _observer();
}

void showWorkspaceTabRootPage(const WorkspaceTab &tab)
{
    if (auto *stack = dynamic_cast<WorkspacePageStack *>(tab.navigator()))
        stack->popToRoot();
}

} // namespace orvel
