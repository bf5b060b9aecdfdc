/*
 * Wraps a child widget without margins and lets widgets below find their tab by walking up their
 * parents.
 */
#include "ui/workspace/desktop_tab_scope.h"

#include "ui/workspace/workspace_tab.h"

#include <QVBoxLayout>

namespace orvel {

DesktopTabScope::DesktopTabScope(std::shared_ptr<WorkspaceTab> tab, QWidget *child, QWidget *parent)
    : QWidget(parent), _tab(std::move(tab))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

std::shared_ptr<WorkspaceTab> DesktopTabScope::maybeTabOf(const QWidget *widget)
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // dynamic_cast works without Q_OBJECT, which this class does not declare and qobject_cast
        // would need.
        if (const auto *scope = dynamic_cast<const DesktopTabScope *>(at))
            return scope->tab();
    }
    return nullptr;
}

} // namespace orvel
