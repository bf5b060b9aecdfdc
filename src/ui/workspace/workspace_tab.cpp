/*
 * Creates tabs, guards changes to their place and takes them through closing. Closing sets a flag
 * first and then schedules the disposal of the focus scope, with separate flags for scheduled and
 * done so that repeated calls have no further effect.
 */
#include "ui/workspace/workspace_tab.h"

#include "ui/workspace/workspace_checks.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {

std::shared_ptr<WorkspaceTab> WorkspaceTab::create(int id, WorkspaceSection section, int windowId, int pane)
{
    checkWorkspaceSection(section);
    checkWorkspaceWindowId(windowId);
    checkWorkspacePane(pane);
    // The constructor is private, which rules out make_shared. The tab must be owned by a
    // shared_ptr for weak_from_this to work later.
    return std::shared_ptr<WorkspaceTab>(new WorkspaceTab(id, section, windowId, pane));
}

WorkspaceTab::WorkspaceTab(int id, WorkspaceSection section, int windowId, int pane)
    : _id(id), _section(section), _title(workspaceSectionLabel(section)), _windowId(windowId), _pane(pane)
{
}

QString WorkspaceTab::key() const
{
    return u"workspace-tab-"_s + QString::number(_id);
}

void WorkspaceTab::setWindowId(int windowId)
{
    checkWorkspaceWindowId(windowId);
    _windowId = windowId;
}

void WorkspaceTab::setPane(int pane)
{
    checkWorkspacePane(pane);
    _pane = pane;
}

void WorkspaceTab::detachNavigator(const WorkspaceNavigator *navigator)
{
    // A late detach from a navigator that has been replaced must not clear its successor.
    if (_navigator == navigator)
        _navigator = nullptr;
}

void WorkspaceTab::close()
{
    if (_closed)
        return;
    // Set before the call, because disposeAfterClose ignores a tab that is still open.
    _closed = true;
    disposeAfterClose();
}

void WorkspaceTab::disposeAfterClose()
{
    if (!_closed || _disposeScheduled || _disposed)
        return;
    _disposeScheduled = true;
    if (!QCoreApplication::instance()) {
        _disposeFocusScope();
        return;
    }
    // The weak pointer lets the tab be destroyed before the timer fires.
    QTimer::singleShot(0, [weak = weak_from_this()] {
        if (const auto tab = weak.lock())
            tab->_disposeFocusScope();
    });
}

void WorkspaceTab::_disposeFocusScope()
{
    if (_disposed)
        return;
    _disposed = true;
    _focusScope.dispose();
}

} // namespace orvel
