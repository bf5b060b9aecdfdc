/*
 * Ties an editor's pending save to the tab around it at the moment of the call; an editor that
 * changes tabs keeps the old scope unless it is registered again.
 */
#include "features/shared/document/pending_editor_save_registration.h"

#include "ui/workspace/desktop_tab_scope.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_scope_view.h"
#include "ui/workspace/workspace_tab.h"

namespace orvel {

void registerPendingEditorSave(QWidget *editor, PendingEditorSaves::PendingFlush flush)
{
    std::optional<qint64> scope;
    PendingEditorSaves::OnBlocked onBlocked;
    if (const std::shared_ptr<WorkspaceTab> tab = DesktopTabScope::maybeTabOf(editor)) {
        scope = tab->id();
        if (const DesktopWorkspaceScope *workspace = DesktopWorkspaceScopeView::maybeOf(editor)) {
            DesktopWorkspaceController *controller = &workspace->controller;
            // Captures the tab's id, not the shared pointer, so the registration does not keep the
            // tab alive.
            onBlocked = [controller, tabId = tab->id()] { controller->selectTab(tabId); };
        }
    }
    PendingEditorSaves::instance().registerEditor(editor, std::move(flush), std::move(onBlocked), scope);
}

} // namespace orvel
