#pragma once

#include "ui/workspace/workspace_tab.h"
#include "ui/workspace/workspace_window.h"
#include "core/utils/change_notifier.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// The tabbed desktop workspace in memory: the open sections as tabs, the window and pane of
// each, every pane's active tab, the focused pane, the split with its ratio and each window's
// history of selected tabs. Nothing of it is stored: every start has window 0 with tab 1,
// "Görevler". At most one tab per section exists; tab ids are never reused.
//
// Listeners hear every actual change. Used on the thread that created it (the UI thread);
// the focus handoff to a selected tab and the disposal of a closed tab's focus scope run on
// the next turn of its event loop. After dispose the readers answer from the emptied state
// and every changing operation throws a StateError.
class DesktopWorkspaceController : public ChangeNotifier {
public:
    using Tabs = std::vector<std::shared_ptr<WorkspaceTab>>;

    // `onActivateWindow` hears the window id on every tab selection, changed or not.
    explicit DesktopWorkspaceController(std::function<void(int windowId)> onActivateWindow = {});
    ~DesktopWorkspaceController() override;

    // Readers.
    // Every tab in strip order: each pane's strip shows its tabs in this order.
    Tabs tabs() const { return _tabs; }
    std::shared_ptr<const WorkspaceWindow> window(int windowId) const;
    // The active tab of `pane`, by default of the focused pane: the tab in the pane's slot,
    // else the pane's first visible tab, else null.
    std::shared_ptr<WorkspaceTab> activeTab(int windowId, std::optional<int> pane = std::nullopt) const;
    // The visible (not retained) tabs of a pane, in strip order.
    Tabs tabsIn(int windowId, int pane) const;
    // Every tab of a pane, retained or not, in strip order: the tabs a pane keeps built.
    Tabs retainedTabsIn(int windowId, int pane) const;
    bool canGoBack(int windowId) const;
    bool canGoForward(int windowId) const;

    // Changing operations.
    std::shared_ptr<const WorkspaceWindow> ensureWindow(int windowId);
    // False when no such tab exists.
    bool selectTab(int tabId);
    // Shows the section in the window's focused pane in place of its active tab (the sidebar):
    // an existing visible tab of the section is selected where it is, a retained one comes back.
    std::shared_ptr<WorkspaceTab> navigateSection(WorkspaceSection section, int windowId);
    // Shows the section as an extra tab of the pane (the tab strip's menu).
    std::shared_ptr<WorkspaceTab> openSection(WorkspaceSection section, int pane, int windowId);
    bool focusPane(int windowId, int pane);
    // Turns the second pane on; whether the flag changed.
    bool setSplit(int windowId);
    // Puts every tab back into pane 0; whether anything changed.
    bool mergePanes(int windowId);
    bool moveTab(int tabId, int pane, int windowId);
    // The drop of a dragged tab on a window edge: splits the window and puts the tab on that side.
    bool placeTabInSplit(int tabId, int pane, int windowId);
    // Stores the ratio clamped to 0.2..0.8; false for a ratio that is not finite or is unchanged.
    bool setRatio(int windowId, double ratio);
    bool goBack(int windowId);
    bool goForward(int windowId);
    bool removeTab(int tabId);

    // Closes every tab and empties the controller; a second call does nothing.
    void dispose() override;

private:
    void _checkNotDisposed() const;
    WorkspaceWindow *_window(int windowId) const;
    WorkspaceWindow &_ensureWindow(int windowId);
    std::shared_ptr<WorkspaceTab> _newTab(int pane, WorkspaceSection section, int windowId);
    std::shared_ptr<WorkspaceTab> _tabOfSection(WorkspaceSection section) const;
    Tabs _tabsWhere(int windowId, int pane, bool withRetained) const;
    WorkspaceWindow::BelongsToWindow _belongsTo(int windowId) const;
    void _selectTab(const std::shared_ptr<WorkspaceTab> &tab, bool notify, bool record = true);
    void _replaceVisibleSlot(const std::shared_ptr<WorkspaceTab> &current, const std::shared_ptr<WorkspaceTab> &tab);
    void _normalizeWindow(WorkspaceWindow &window);
    void _scheduleFocusHandoff(const std::shared_ptr<WorkspaceTab> &tab);

    std::function<void(int)> _onActivateWindow;
    Tabs _tabs;
    std::map<int, std::shared_ptr<WorkspaceTab>> _tabsById;
    std::map<int, std::shared_ptr<WorkspaceWindow>> _windows;
    int _nextTabId = 2;
    int _focusGeneration = 0;
    QObject _context; // pending focus handoffs go with the controller
};

} // namespace orvel
