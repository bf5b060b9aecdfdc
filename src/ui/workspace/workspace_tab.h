#pragma once

#include "ui/workspace/workspace_focus_scope.h"
#include "ui/workspace/workspace_section.h"

#include <QString>
#include <memory>

namespace orvel {

class WorkspaceNavigator;

// One open section of the workspace. Its section and title never change; the controller
// moves it between windows and panes and hides it (retained) when a sidebar navigation puts
// another tab in its place. Everything the view hangs on a tab (its navigator, its focused
// content) lives as long as the tab, so a hidden or moved tab keeps its pages and their state.
class WorkspaceTab : public std::enable_shared_from_this<WorkspaceTab> {
public:
    WorkspaceTab(const WorkspaceTab &) = delete;
    WorkspaceTab &operator=(const WorkspaceTab &) = delete;

    int id() const { return _id; }
    WorkspaceSection section() const { return _section; }
    const QString &title() const { return _title; }
    int windowId() const { return _windowId; }
    int pane() const { return _pane; }
    bool retained() const { return _retained; }
    bool closed() const { return _closed; }
    bool disposeScheduled() const { return _disposeScheduled; }
    bool disposed() const { return _disposed; }

    // The key of the tab's button in the view: "workspace-tab-" and the id.
    QString key() const;

    // Both check their value.
    void setWindowId(int windowId);
    void setPane(int pane);

    // The tab's own page stack while the view has built it, otherwise null. The view attaches
    // its navigator and detaches it before destroying it.
    WorkspaceNavigator *navigator() const { return _navigator; }
    void attachNavigator(WorkspaceNavigator *navigator) { _navigator = navigator; }
    void detachNavigator(const WorkspaceNavigator *navigator);

    WorkspaceFocusScope &focusScope() { return _focusScope; }
    const WorkspaceFocusScope &focusScope() const { return _focusScope; }

    // Marks the tab closed once and schedules the disposal of its focus scope.
    void close();
    // Disposes the focus scope of a closed tab after the current turn of the event loop, so
    // that views still built for this turn can let go of it; at once without an event loop.
    void disposeAfterClose();

private:
    friend class DesktopWorkspaceController;
    // Checks section, window id and pane.
    static std::shared_ptr<WorkspaceTab> create(int id, WorkspaceSection section, int windowId, int pane);
    WorkspaceTab(int id, WorkspaceSection section, int windowId, int pane);
    void setRetained(bool retained) { _retained = retained; }
    void _disposeFocusScope();

    int _id;
    WorkspaceSection _section;
    QString _title;
    int _windowId = 0;
    int _pane = 0;
    bool _retained = false;
    bool _closed = false;
    bool _disposeScheduled = false;
    bool _disposed = false;
    WorkspaceNavigator *_navigator = nullptr;
    WorkspaceFocusScope _focusScope;
};

} // namespace orvel
