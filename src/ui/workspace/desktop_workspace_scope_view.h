#pragma once

#include "ui/workspace/desktop_workspace_routes.h"

#include <QWidget>

namespace orvel {

// Gives every widget below it its window's workspace scope: the controller, the routes and the
// window's id. The windows host puts one above each window's views.
class DesktopWorkspaceScopeView : public QWidget {
public:
    DesktopWorkspaceScopeView(const DesktopWorkspaceScope &scope, QWidget *parent = nullptr);

    const DesktopWorkspaceScope &scope() const { return _scope; }
    // Lays `child` over the whole view; the view takes it.
    void setChild(QWidget *child);

    // The scope of the nearest scope view at or above `widget`, or null.
    static const DesktopWorkspaceScope *maybeOf(const QWidget *widget);

private:
    DesktopWorkspaceScope _scope;
};

} // namespace orvel
