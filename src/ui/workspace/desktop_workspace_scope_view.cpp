/*
 * Carries a workspace scope in the widget tree; a lookup climbs the parent chain, so its result
 * depends on where the widget is parented at that moment.
 */
#include "ui/workspace/desktop_workspace_scope_view.h"

#include <QVBoxLayout>

namespace orvel {

DesktopWorkspaceScopeView::DesktopWorkspaceScopeView(const DesktopWorkspaceScope &scope, QWidget *parent)
    : QWidget(parent), _scope(scope)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DesktopWorkspaceScopeView::setChild(QWidget *child)
{
    layout()->addWidget(child);
}

const DesktopWorkspaceScope *DesktopWorkspaceScopeView::maybeOf(const QWidget *widget)
{
    // A null widget skips the loop and gives null.
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (const auto *view = dynamic_cast<const DesktopWorkspaceScopeView *>(at))
            return &view->scope();
    }
    return nullptr;
}

} // namespace orvel
