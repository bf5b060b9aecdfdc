#pragma once

#include "ui/workspace/workspace_section.h"
#include "ui/workspace/workspace_tab_button.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QHBoxLayout;

namespace orvel {

class DesktopWorkspaceController;
class OrvelIconButton;
class WorkspaceDropPreview;
class WorkspacePageStack;
class WorkspacePaneDivider;
class WorkspacePaneView;
class WorkspaceTab;
class WorkspaceWindow;

// What the view does not decide itself.
struct DesktopWorkspaceViewInputs {
    // The root page of a tab; null leaves its content area empty.
    std::function<QWidget *(const std::shared_ptr<WorkspaceTab> &tab)> pageBuilder;
    // Whether a section may be opened from the view; none: every section may.
    std::function<bool(WorkspaceSection section)> isSectionEnabled;
    // Whether a tab may close; answers once, at once or later, or throws. None: it may.
    std::function<void(const std::shared_ptr<WorkspaceTab> &tab, std::function<void(bool mayClose)> answer)> onCloseTab;
    // Wraps a tab's page stack; none: the page stack itself.
    std::function<QWidget *(const std::shared_ptr<WorkspaceTab> &tab, QWidget *navigator)> tabScopeBuilder;
    // Shown at the right end of the strip that carries the global controls; the view takes it.
    QWidget *syncStatusButton = nullptr;
};

// One window of the workspace: one or two panes, each a tab strip over the contents of its
// tabs, the divider between two panes, the drop of a dragged tab on a window edge, the
// workspace shortcuts (Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+W, Ctrl+Shift+N, Escape during a drag)
// and each pane's back and forward buttons. From 720 px on the panes lie side by side; below,
// only the focused pane shows. Every tab's content stays built while it is hidden, so its
// pages keep their state. Follows the controller, which must outlive the view.
class DesktopWorkspaceView : public QWidget {
public:
    DesktopWorkspaceView(DesktopWorkspaceController &controller, int windowId, DesktopWorkspaceViewInputs inputs,
                         QWidget *parent = nullptr);
    ~DesktopWorkspaceView() override;

    // The page stack of a tab the view has built, or null.
    WorkspacePageStack *navigatorOf(int tabId) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TabContent {
        std::shared_ptr<WorkspaceTab> tab;
        QWidget *root = nullptr;
        WorkspacePageStack *navigator = nullptr;
        QPointer<QWidget> lastFocus;
    };
    struct TabDrag {
        std::optional<int> tabId;
        QPointF pointer;
        std::optional<int> pane;
        bool outsideWindow = false;
        bool cancelled = false;
        QPointer<QWidget> focusBefore;
    };

    // Building from the controller.
    void _sync();
    void _applyLayout(const WorkspaceWindow &window);
    TabContent &_contentFor(const std::shared_ptr<WorkspaceTab> &tab);
    void _dropContent(TabContent &content);
    WorkspaceTabButton *_buttonFor(const WorkspaceTab &tab);
    void _refreshHistory();
    void _routeChanged();

    // The operations of the window.
    std::shared_ptr<WorkspaceTab> _tab(int tabId) const;
    std::shared_ptr<WorkspaceTab> _activeTabForFocusedPane() const;
    bool _isSectionEnabled(WorkspaceSection section) const;
    std::vector<WorkspaceSection> _enabledSections() const;
    void _openSection(WorkspaceSection section, int pane);
    void _showSectionPicker(int pane);
    void _tapTab(int tabId);
    void _tabAction(int tabId, WorkspaceTabAction action);
    void _closeTab(const std::shared_ptr<WorkspaceTab> &tab);
    bool _canGoBack(int pane) const;
    bool _canGoForward() const;
    void _goBack(int pane);
    void _goForward();
    void _toggleSplit();
    void _toggleNarrowPane();
    void _cycleCurrentPane(bool reverse);
    bool _handleKeyEvent(const QKeyEvent &event);
    void _followKeyboardFocus();
    void _focusTabContent(int tabId);
    void _unfocusTabContent(int tabId);

    // Dragging a tab onto an edge.
    void _startTabDrag(int tabId, QPointF pointer);
    void _updateTabDrag(QPointF pointer);
    void _finishTabDrag();
    void _cancelTabDrag();
    struct DragPosition {
        std::optional<int> pane;
        bool outsideWindow = false;
    };
    DragPosition _classifyDragPosition(QPointF pointer) const;
    void _showDropPreview();
    void _restoreFocus(QPointer<QWidget> focus);

    DesktopWorkspaceController &_controller;
    int _windowId;
    DesktopWorkspaceViewInputs _inputs;
    int _listener = 0;

    QWidget *_row;
    QHBoxLayout *_rowLayout;
    std::array<WorkspacePaneView *, 2> _panes{};
    WorkspacePaneDivider *_divider;
    QWidget *_globalControls;
    OrvelIconButton *_togglePane;
    OrvelIconButton *_splitToggle;
    WorkspaceDropPreview *_dropPreview;
    QWidget *_dragFocus;

    std::map<int, TabContent> _contents;
    std::map<int, WorkspaceTabButton *> _buttons;
    std::set<int> _closingTabIds;
    TabDrag _drag;
    bool _routeRefreshScheduled = false;
    std::optional<double> _shownRatio;
};

} // namespace orvel
