/*
 * Mirrors one controller window in widgets and turns clicks, shortcuts and drags into controller
 * calls. Handlers change the controller rather than the tab widgets; its listener then runs _sync,
 * which reconciles two maps keyed by tab id, the contents and the strip buttons, lays out the
 * panes and refreshes the history buttons. Route changes inside a tab skip _sync and refresh just
 * the history on a later event loop turn. A tab drag lives in _drag from start to finish, with the
 * keyboard focus parked on a helper widget.
 */
#include "ui/workspace/desktop_workspace_view.h"

#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/desktop_workspace_controller.h"
#include "ui/workspace/desktop_workspace_layout.h"
#include "ui/workspace/workspace_drop_preview.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_pane_divider.h"
#include "ui/workspace/workspace_pane_view.h"
#include "ui/workspace/workspace_section_picker.h"
#include "ui/workspace/workspace_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Limits of the sync button, relative to the pane whose strip carries it: a 500 px pane allows 160
// px, while a 700 px pane would allow 224 and is cut to 190.
constexpr double kSyncButtonShare = 0.32;
constexpr int kSyncButtonMaxWidth = 190;

// isAncestorOf is false for the widget itself, so equality is tested too; a null `widget` is
// within nothing.
bool within(const QWidget *ancestor, const QWidget *widget)
{
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

DesktopWorkspaceView::DesktopWorkspaceView(DesktopWorkspaceController &controller, int windowId,
                                           DesktopWorkspaceViewInputs inputs, QWidget *parent)
    : QWidget(parent), _controller(controller), _windowId(windowId), _inputs(std::move(inputs)),
      _row(new QWidget(this)), _rowLayout(new QHBoxLayout(_row)), _globalControls(new QWidget(this)),
      _dropPreview(nullptr), _dragFocus(new QWidget(this))
{
    setObjectName(u"desktop-workspace-view"_s);
    _controller.ensureWindow(_windowId);

    for (const int pane : {0, 1}) {
        // The actions carry the pane's index rather than a tab, so they work on whatever tab is
        // active there when they run. Forward needs no pane, as it follows the history of the
        // window.
        WorkspaceTabStrip::Actions actions{
            .enabledSections = [this] { return _enabledSections(); },
            .openSection = [this, pane](WorkspaceSection section) { _openSection(section, pane); },
            .goBack = [this, pane] { _goBack(pane); },
            .goForward = [this] { _goForward(); },
        };
        _panes[std::size_t(pane)] =
            new WorkspacePaneView(pane, std::move(actions), [this, pane] { _showSectionPicker(pane); }, _row);
    }
    _divider = new WorkspacePaneDivider(
        {
            .ratio = [this] {
                // The window may be gone when the divider asks; an even split stands in then.
                const auto window = _controller.window(_windowId);
                return window ? window->ratio() : 0.5;
            },
            .setRatio = [this](double ratio) { _controller.setRatio(_windowId, ratio); },
            .rowWidth = [this] { return double(_row->width()); },
        },
        _row);
    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSpacing(0);
    _rowLayout->addWidget(_panes[0], 1);
    _rowLayout->addWidget(_divider, 0);
    _rowLayout->addWidget(_panes[1], 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_row);

    _togglePane = new OrvelIconButton(OrvelIcon::swapPanes, u"Diğer bölmeyi göster"_s, _globalControls);
    _togglePane->setObjectName(u"workspace-toggle-pane"_s);
    connect(_togglePane, &QToolButton::clicked, this, [this] { _toggleNarrowPane(); });
    _splitToggle = new OrvelIconButton(OrvelIcon::splitView, u"İki bölmeli çalışma"_s, _globalControls);
    _splitToggle->setObjectName(u"workspace-split-toggle"_s);
    connect(_splitToggle, &QToolButton::clicked, this, [this] { _toggleSplit(); });
    auto *controls = new QHBoxLayout(_globalControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(2);
    controls->addWidget(_togglePane);
    controls->addWidget(_splitToggle);
    if (_inputs.syncStatusButton)
        controls->addWidget(_inputs.syncStatusButton);

    // Holds the focus during a tab drag, so that Escape reaches the view; not a Tab stop.
    _dragFocus->setObjectName(u"desktop-workspace-drag-focus"_s);
    _dragFocus->setFocusPolicy(Qt::ClickFocus);
    // One pixel rather than hidden, since a hidden widget cannot hold the keyboard focus.
    _dragFocus->setGeometry(0, 0, 1, 1);
    _dropPreview = new WorkspaceDropPreview(this);

    // A press anywhere in a pane focuses that pane; the press itself goes on to its widget.
    qApp->installEventFilter(this);
    // Remembers for each tab the last widget focused inside it, which _focusTabContent goes back
    // to. Focus that moves outside the tab contents matches no entry, so the remembered widgets
    // stay.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (auto &[id, content] : _contents) {
            if (within(content.root, now))
                content.lastFocus = now;
        }
    });

    // Registered once all the widgets exist, because _sync touches panes, buttons and preview. The
    // direct call takes over the state the controller already has.
    _listener = _controller.addListener([this] { _sync(); });
    _sync();
}

DesktopWorkspaceView::~DesktopWorkspaceView()
{
    // The listener goes first, so that no controller change can run _sync on a view being
    // destroyed. The tabs are shared and may outlive the view, so they must not keep its
    // navigators or its focus callbacks.
    _controller.removeListener(_listener);
    for (auto &[id, content] : _contents) {
        content.tab->detachNavigator(content.navigator);
        content.tab->focusScope().detach();
    }
}

WorkspacePageStack *DesktopWorkspaceView::navigatorOf(int tabId) const
{
    const auto found = _contents.find(tabId);
    return found == _contents.end() ? nullptr : found->second.navigator;
}

// Building from the controller -------------------------------------------------------------

void DesktopWorkspaceView::_sync()
{
    const auto window = _controller.window(_windowId);
    // Without its window the view hides the panes and forgets a running drag; contents and buttons
    // stay as they were.
    if (!window) {
        _row->hide();
        _drag = {};
        _showDropPreview();
        return;
    }
    _row->show();

    // Contents follow the retained tabs, buttons further down follow tabsIn, so a retained tab
    // that has no button still keeps its pages. As contents are keyed by tab id, a tab that
    // changed panes brings the same root to its new pane.
    std::set<int> built;
    for (const int pane : {0, 1}) {
        for (const auto &tab : _controller.retainedTabsIn(_windowId, pane)) {
            built.insert(tab->id());
            _panes[std::size_t(pane)]->holdContent(_contentFor(tab).root);
        }
    }
    // Runs after both panes were gathered; otherwise a tab moved from one to the other could be
    // taken for a closed one.
    for (auto it = _contents.begin(); it != _contents.end();) {
        if (built.contains(it->first)) {
            ++it;
            continue;
        }
        _dropContent(it->second);
        it = _contents.erase(it);
    }

    std::set<int> shown;
    for (const int pane : {0, 1}) {
        const auto active = _controller.activeTab(_windowId, pane);
        std::vector<WorkspaceTabButton *> buttons;
        for (const auto &tab : _controller.tabsIn(_windowId, pane)) {
            auto *button = _buttonFor(*tab);
            button->box()->setActive(tab == active);
            buttons.push_back(button);
            shown.insert(tab->id());
        }
        auto *view = _panes[std::size_t(pane)];
        view->strip()->setTabs(buttons);
        // Relies on the active tab being one of the retained tabs built above: at() throws for a
        // tab without content.
        view->showContent(active ? _contents.at(active->id()).root : nullptr);
    }
    for (auto it = _buttons.begin(); it != _buttons.end();) {
        if (shown.contains(it->first)) {
            ++it;
            continue;
        }
        // Later: the button may be the one whose event led here.
        it->second->hide();
        it->second->deleteLater();
        it = _buttons.erase(it);
    }

    _applyLayout(*window);
    _refreshHistory();
}

void DesktopWorkspaceView::_applyLayout(const WorkspaceWindow &window)
{
    const bool wide = desktopWorkspaceLayoutFor(width()) == DesktopWorkspaceLayout::wide;
    const bool split = window.isSplit();
    // The pane whose strip holds the global controls: the right one when wide and split, the left
    // one when wide and single, the focused one when narrow. It is 0 or 1, so 1 - carrier below is
    // the other pane.
    int carrier = 0;
    if (wide) {
        _panes[0]->setVisible(true);
        _panes[1]->setVisible(split);
        _divider->setVisible(split);
        const auto stretch = workspacePaneStretch(window.ratio());
        // Item 1 of the row is the divider, which keeps its stretch of 0; the right pane is item
        // 2.
        _rowLayout->setStretch(0, stretch.left);
        _rowLayout->setStretch(2, stretch.right);
        carrier = split ? 1 : 0;
    } else {
        // Both panes stay built; the one not focused is hidden with its state.
        const int focused = window.focusedPane();
        _panes[0]->setVisible(focused == 0);
        _panes[1]->setVisible(focused == 1);
        _divider->setVisible(false);
        carrier = focused;
    }
    for (auto *pane : _panes)
        pane->setNarrow(!wide);

    _togglePane->setVisible(!wide);
    _togglePane->setEnabled(split);
    _splitToggle->setToolTip(split ? u"Bölmeleri birleştir"_s : u"İki bölmeli çalışma"_s);
    _splitToggle->setAccessibleName(_splitToggle->toolTip());
    _splitToggle->setIconKind(split ? OrvelIcon::singlePane : OrvelIcon::splitView);
    auto *strip = _panes[std::size_t(carrier)]->strip();
    if (_inputs.syncStatusButton)
        _inputs.syncStatusButton->setMaximumWidth(
            std::min(int(_panes[std::size_t(carrier)]->width() * kSyncButtonShare), kSyncButtonMaxWidth));
    strip->holdControls(_globalControls);
    _panes[std::size_t(1 - carrier)]->strip()->fitControls();

    // This method also runs on every resize and sync, so the divider is told only of a ratio it
    // has not shown yet. _shownRatio starts empty and differs from any value, so the first call
    // reports too.
    if (_shownRatio != window.ratio()) {
        _shownRatio = window.ratio();
        _divider->ratioChanged();
    }
}

// Builds a tab's content at the first request and returns the same one afterwards. The nesting is
// root, the wrapper from tabScopeBuilder if there is one, the page stack, the page. The reference
// stays valid while other tabs come and go, since std::map does not move its elements.
DesktopWorkspaceView::TabContent &DesktopWorkspaceView::_contentFor(const std::shared_ptr<WorkspaceTab> &tab)
{
    const auto found = _contents.find(tab->id());
    if (found != _contents.end())
        return found->second;
    QWidget *page = _inputs.pageBuilder ? _inputs.pageBuilder(tab) : nullptr;
    auto *navigator = new WorkspacePageStack(page ? page : new QWidget);
    navigator->setObjectName(u"workspace-tab-navigator-"_s + QString::number(tab->id()));
    navigator->setRouteObserver([this] { _routeChanged(); });
    QWidget *scoped = _inputs.tabScopeBuilder ? _inputs.tabScopeBuilder(tab, navigator) : navigator;
    auto *root = new QWidget;
    root->setObjectName(u"workspace-tab-content-"_s + QString::number(tab->id()));
    // Lets the root take the focus when the tab has no better target, and be accepted by
    // _restoreFocus, which skips NoFocus widgets, without making it a Tab stop.
    root->setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QHBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scoped);

    const int id = tab->id();
    tab->attachNavigator(navigator);
    // The callbacks hold the id and look the content up when called, so after the content is
    // dropped they find nothing and do nothing.
    tab->focusScope().attach([this, id] { _focusTabContent(id); }, [this, id] { _unfocusTabContent(id); });
    return _contents.emplace(id, TabContent{.tab = tab, .root = root, .navigator = navigator, .lastFocus = {}}).first->second;
}

void DesktopWorkspaceView::_dropContent(TabContent &content)
{
    // Detached before the widgets go, so that the tab cannot reach a navigator about to be
    // deleted. The map entry is left to the caller to erase.
    content.tab->detachNavigator(content.navigator);
    content.tab->focusScope().detach();
    // Taken out at once, because deleteLater alone would leave the root a page of the stack until
    // the event loop runs again.
    if (auto *stack = dynamic_cast<QStackedWidget *>(content.root->parentWidget()))
        stack->removeWidget(content.root);
    content.root->hide();
    // Later: a page of the tab may be handling the event that closed it.
    content.root->deleteLater();
}

// Returns the same button for a tab across syncs, so a press or drag under way on it survives a
// sync that the gesture itself causes.
WorkspaceTabButton *DesktopWorkspaceView::_buttonFor(const WorkspaceTab &tab)
{
    const int id = tab.id();
    if (const auto found = _buttons.find(id); found != _buttons.end())
        return found->second;
    // Only the start of a drag names the tab; the later steps read it from _drag.
    WorkspaceTabBox::Gestures gestures{
        .tap = [this, id] { _tapTab(id); },
        .dragStart = [this, id](QPointF at) { _startTabDrag(id, at); },
        .dragUpdate = [this](QPointF at) { _updateTabDrag(at); },
        .dragFinish = [this] { _finishTabDrag(); },
    };
    auto *button = new WorkspaceTabButton(tab, std::move(gestures),
                                          [this, id](WorkspaceTabAction action) { _tabAction(id, action); });
    _buttons.emplace(id, button);
    return button;
}

void DesktopWorkspaceView::_refreshHistory()
{
    // Back differs between the panes because the detail pages of each pane's active tab count for
    // it. Forward looks at the window's history alone and is the same for both.
    for (const int pane : {0, 1})
        _panes[std::size_t(pane)]->strip()->setHistory(_canGoBack(pane), _canGoForward());
}

void DesktopWorkspaceView::_routeChanged()
{
    // Any number of route changes before the next turn cause one refresh.
    if (_routeRefreshScheduled)
        return;
    _routeRefreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a route change during it can schedule another.
        _routeRefreshScheduled = false;
        _refreshHistory();
    });
}

// The operations of the window --------------------------------------------------------------

std::shared_ptr<WorkspaceTab> DesktopWorkspaceView::_tab(int tabId) const
{
    // Buttons hold just an id, so a tab that has closed in the meantime gives null here and the
    // gesture does nothing.
    for (const auto &tab : _controller.tabs()) {
        if (tab->id() == tabId)
            return tab;
    }
    return nullptr;
}

std::shared_ptr<WorkspaceTab> DesktopWorkspaceView::_activeTabForFocusedPane() const
{
    return _controller.activeTab(_windowId);
}

bool DesktopWorkspaceView::_isSectionEnabled(WorkspaceSection section) const
{
    return !_inputs.isSectionEnabled || _inputs.isSectionEnabled(section);
}

std::vector<WorkspaceSection> DesktopWorkspaceView::_enabledSections() const
{
    std::vector<WorkspaceSection> sections;
    for (const WorkspaceSection section : workspaceSections) {
        if (_isSectionEnabled(section))
            sections.push_back(section);
    }
    return sections;
}

void DesktopWorkspaceView::_openSection(WorkspaceSection section, int pane)
{
    // Tested again although the picker lists enabled sections, as a section may have been switched
    // off while the picker was open.
    if (_isSectionEnabled(section))
        showWorkspaceTabRootPage(*_controller.openSection(section, pane, _windowId));
}

void DesktopWorkspaceView::_showSectionPicker(int pane)
{
    const auto sections = _enabledSections();
    if (sections.empty())
        return;
    // The answer may come after the view is gone, which the QPointer detects; an answer without a
    // section opens nothing.
    const auto picked = [view = QPointer<DesktopWorkspaceView>(this), pane](std::optional<WorkspaceSection> section) {
        if (view && section)
            view->_openSection(*section, pane);
    };
    showWorkspaceSectionPicker(this, sections, picked);
}

void DesktopWorkspaceView::_tapTab(int tabId)
{
    const auto tab = _tab(tabId);
    if (!tab)
        return;
    _controller.focusPane(_windowId, tab->pane());
    _controller.selectTab(tabId);
}

void DesktopWorkspaceView::_tabAction(int tabId, WorkspaceTabAction action)
{
    const auto tab = _tab(tabId);
    if (!tab)
        return;
    switch (action) {
    case WorkspaceTabAction::move:
        // Pane 0 becomes 1 and pane 1 becomes 0.
        _controller.moveTab(tabId, 1 - tab->pane(), _windowId);
        break;
    case WorkspaceTabAction::close:
        _closeTab(tab);
        break;
    case WorkspaceTabAction::detach:
        break; // no secondary windows
    }
}

// Asks onCloseTab first and removes the tab when a positive answer arrives, within this call or
// later. Until then the id stays in _closingTabIds. A refusal takes it out as well, so the user
// can ask again.
void DesktopWorkspaceView::_closeTab(const std::shared_ptr<WorkspaceTab> &tab)
{
    const int id = tab->id();
    // A second request while the first waits for its answer is ignored.
    if (!_closingTabIds.insert(id).second)
        return;
    // Shared by all copies of `answer`, so std::exchange lets the first call through and turns
    // later ones away, whichever copy they come from.
    const auto answered = std::make_shared<bool>(false);
    auto answer = [view = QPointer<DesktopWorkspaceView>(this), id, answered](bool mayClose) {
        if (std::exchange(*answered, true) || !view)
            return;
        view->_closingTabIds.erase(id);
        if (mayClose && !view->_controller.isDisposed())
            view->_controller.removeTab(id);
    };
    if (!_inputs.onCloseTab) {
        answer(true);
        return;
    }
    try {
        _inputs.onCloseTab(tab, answer);
    } catch (...) {
        *answered = true;
        // With the flag set, a copy of `answer` kept by the callback has no effect any more;
        // taking the id out lets the close be tried again.
        _closingTabIds.erase(id);
        throw;
    }
}

// Pages to pop count in a split window too, the tab history only with a single pane. These
// conditions must match those of _goBack, or the button would be enabled with nothing to do.
bool DesktopWorkspaceView::_canGoBack(int pane) const
{
    if (const auto tab = _controller.activeTab(_windowId, pane)) {
        if (const auto *navigator = navigatorOf(tab->id()); navigator && navigator->canPop())
            return true;
    }
    const auto window = _controller.window(_windowId);
    return window && !window->isSplit() && _controller.canGoBack(_windowId);
}

bool DesktopWorkspaceView::_canGoForward() const
{
    // A popped detail page cannot be reached again this way: forward covers the tab history alone.
    const auto window = _controller.window(_windowId);
    return window && !window->isSplit() && _controller.canGoForward(_windowId);
}

void DesktopWorkspaceView::_goBack(int pane)
{
    // Detail pages of the tab close first; only then does Back walk the tab history.
    if (const auto tab = _controller.activeTab(_windowId, pane)) {
        if (auto *navigator = navigatorOf(tab->id()); navigator && navigator->canPop()) {
            // Back ends here whatever maybePop does, so one press cannot both act on a page and
            // walk the tab history.
            navigator->maybePop();
            return;
        }
    }
    const auto window = _controller.window(_windowId);
    if (window && !window->isSplit())
        _controller.goBack(_windowId);
}

void DesktopWorkspaceView::_goForward()
{
    const auto window = _controller.window(_windowId);
    if (window && !window->isSplit())
        _controller.goForward(_windowId);
}

void DesktopWorkspaceView::_toggleSplit()
{
    const auto window = _controller.window(_windowId);
    if (window && window->isSplit())
        _controller.mergePanes(_windowId);
    else
        _controller.setSplit(_windowId);
}

void DesktopWorkspaceView::_toggleNarrowPane()
{
    const auto window = _controller.window(_windowId);
    if (!window)
        return;
    // Done before the pane changes: afterwards the lookup would return the other pane's tab, and
    // the focus would be left in a pane that gets hidden.
    if (const auto tab = _activeTabForFocusedPane())
        tab->focusScope().unfocus();
    _controller.focusPane(_windowId, 1 - window->focusedPane());
}

void DesktopWorkspaceView::_cycleCurrentPane(bool reverse)
{
    const auto window = _controller.window(_windowId);
    if (!window)
        return;
    const auto tabs = _controller.tabsIn(_windowId, window->focusedPane());
    const int count = int(tabs.size());
    if (count < 2)
        return;
    const auto active = _controller.activeTab(_windowId, window->focusedPane());
    const auto found = std::ranges::find(tabs, active);
    // An active tab missing from the list counts as index 0.
    const int at = found == tabs.end() ? 0 : int(found - tabs.begin());
    // Wraps at both ends: with three tabs, forward from 2 gives 3 % 3 = 0, and reverse from 0
    // gives (0 - 1 + 3) % 3 = 2. Without the added count the remainder would be -1, which is no
    // index.
    const int next = reverse ? (at - 1 + count) % count : (at + 1) % count;
    _controller.selectTab(tabs[std::size_t(next)]->id());
}

void DesktopWorkspaceView::keyPressEvent(QKeyEvent *event)
{
    if (_handleKeyEvent(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool DesktopWorkspaceView::_handleKeyEvent(const QKeyEvent &event)
{
    // Skipping auto-repeat makes a held Ctrl+W ask to close one tab, not one after another.
    if (event.isAutoRepeat() || _controller.isDisposed())
        return false;
    // After an Escape `cancelled` stays set until the drag finishes, so further presses during the
    // same drag are consumed as well.
    if (event.key() == Qt::Key_Escape && (_drag.tabId || _drag.cancelled)) {
        _cancelTabDrag();
        return true;
    }
    // Comes before the shortcuts, so that Ctrl+Tab and Ctrl+W act on the pane that has the
    // keyboard even if the controller last had the other one focused.
    _followKeyboardFocus();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!(modifiers & Qt::ControlModifier) || event.key() == Qt::Key_F)
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Tab:
        _cycleCurrentPane(shift);
        return true;
    case Qt::Key_Backtab:
        // Qt usually delivers Shift+Tab as Key_Backtab, so the direction is fixed here instead of
        // read from the modifier.
        _cycleCurrentPane(true);
        return true;
    case Qt::Key_W:
        if (const auto tab = _activeTabForFocusedPane())
            _closeTab(tab);
        // Consumed even when the pane has no tab to close.
        return true;
    case Qt::Key_N:
        return shift; // reserved for a new window, which the workspace does not open
    default:
        return false;
    }
}

void DesktopWorkspaceView::_followKeyboardFocus()
{
    // The focused pane follows the keyboard focus into a tab.
    const QWidget *focus = QApplication::focusWidget();
    // Focus that is null or outside this window's tab contents leaves the focused pane as it is.
    for (const auto &tab : _controller.tabs()) {
        const auto found = _contents.find(tab->id());
        if (tab->windowId() == _windowId && found != _contents.end() && within(found->second.root, focus)) {
            _controller.focusPane(_windowId, tab->pane());
            return;
        }
    }
}

void DesktopWorkspaceView::_focusTabContent(int tabId)
{
    const auto found = _contents.find(tabId);
    if (found == _contents.end())
        return;
    const TabContent &content = found->second;
    // A request for a tab that already has the focus must not move it away from the widget in use.
    if (within(content.root, QApplication::focusWidget()))
        return;
    // The remembered widget counts only if it still exists, still sits in this tab and is visible;
    // a deleted one has turned the QPointer null. Otherwise the root takes the focus.
    QWidget *target = content.lastFocus && within(content.root, content.lastFocus) && content.lastFocus->isVisible()
                          ? content.lastFocus.data()
                          : content.root;
    target->setFocus(Qt::OtherFocusReason);
}

void DesktopWorkspaceView::_unfocusTabContent(int tabId)
{
    const auto found = _contents.find(tabId);
    // Parked rather than cleared: key events unused by the helper widget go up to its parent, this
    // view, so the shortcuts keep working.
    if (found != _contents.end() && within(found->second.root, QApplication::focusWidget()))
        _dragFocus->setFocus(Qt::OtherFocusReason);
}

bool DesktopWorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is on the application and sees the events of all its objects, so isWidgetType
    // must guard the cast. An ignored press that Qt passes up to a parent comes through again;
    // within a pane that just focuses the same pane once more.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && !_controller.isDisposed()) {
        const auto *widget = static_cast<QWidget *>(watched);
        for (auto *pane : _panes) {
            if (pane->isVisible() && within(pane, widget)) {
                _controller.focusPane(_windowId, pane->pane());
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides between the wide and narrow layouts and limits the sync button. The tabs
    // have not changed, so a full _sync is not needed.
    if (const auto window = _controller.window(_windowId))
        _applyLayout(*window);
    _showDropPreview();
}

void DesktopWorkspaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window gives its first focus to its first button; the workspace gives it to the
    // active tab instead, once the window is up.
    QTimer::singleShot(0, this, [this] {
        const QWidget *focus = QApplication::focusWidget();
        // Focus that a page has already taken for itself is left alone.
        const bool inTab = std::ranges::any_of(_contents, [&](const auto &entry) { return within(entry.second.root, focus); });
        if (const auto tab = _activeTabForFocusedPane(); tab && !inTab)
            tab->focusScope().requestFocus();
    });
}

// Dragging a tab onto an edge ---------------------------------------------------------------

void DesktopWorkspaceView::_startTabDrag(int tabId, QPointF pointer)
{
    // Refuses a second drag while one is running. A cancelled drag has no tabId, so a new one may
    // start and resets `cancelled`.
    if (_drag.tabId)
        return;
    const DragPosition position = _classifyDragPosition(pointer);
    _drag = {.tabId = tabId,
             .pointer = pointer,
             .pane = position.pane,
             .outsideWindow = position.outsideWindow,
             .cancelled = false,
             .focusBefore = QApplication::focusWidget()};
    // Must follow the reading of focusBefore above, which would otherwise record this helper
    // widget.
    _dragFocus->setFocus(Qt::OtherFocusReason);
    _showDropPreview();
}

void DesktopWorkspaceView::_updateTabDrag(QPointF pointer)
{
    if (!_drag.tabId || _drag.cancelled)
        return;
    const DragPosition position = _classifyDragPosition(pointer);
    if (pointer == _drag.pointer && position.pane == _drag.pane && position.outsideWindow == _drag.outsideWindow)
        return;
    _drag.pointer = pointer;
    _drag.pane = position.pane;
    _drag.outsideWindow = position.outsideWindow;
    _showDropPreview();
}

void DesktopWorkspaceView::_finishTabDrag()
{
    // Emptied before anything else, so that the preview goes and whatever placeTabInSplit sets off
    // finds no drag under way.
    const TabDrag finished = std::exchange(_drag, {});
    _showDropPreview();
    // This only schedules the focus change, so it happens after the placement below has rearranged
    // the panes.
    _restoreFocus(finished.focusBefore);
    if (finished.tabId && !finished.cancelled && !finished.outsideWindow && finished.pane && !_controller.isDisposed())
        _controller.placeTabInSplit(*finished.tabId, *finished.pane, _windowId);
}

void DesktopWorkspaceView::_cancelTabDrag()
{
    if (!_drag.tabId && !_drag.cancelled)
        return;
    // Set while tabId is cleared: movements that still arrive are ignored, and the release at the
    // end places nothing and resets the whole record.
    _drag.cancelled = true;
    _drag.tabId.reset();
    _drag.pointer = {};
    _drag.pane.reset();
    _showDropPreview();
    // Taken out of the record, so that the finish that follows does not restore the focus a second
    // time.
    _restoreFocus(std::exchange(_drag.focusBefore, nullptr));
}

DesktopWorkspaceView::DragPosition DesktopWorkspaceView::_classifyDragPosition(QPointF pointer) const
{
    const QWidget *top = window();
    // The view's rectangle and the global pointer are both brought into the coordinates of the
    // top-level window. A 1000 by 600 view lying 40 px below its top gives a box from y 40 to y
    // 640.
    const QRectF box(QPointF(mapTo(top, QPoint(0, 0))), QSizeF(size()));
    const auto position = classifyWorkspaceDragPosition(top->mapFromGlobal(pointer), QSizeF(top->size()), box);
    return {.pane = position.pane, .outsideWindow = position.outsideWindow};
}

void DesktopWorkspaceView::_showDropPreview()
{
    // No pane is passed once the drag has ended, was cancelled or has left the window.
    _dropPreview->showFor(_drag.tabId && !_drag.outsideWindow ? _drag.pane : std::nullopt);
}

void DesktopWorkspaceView::_restoreFocus(QPointer<QWidget> focus)
{
    if (!focus)
        return;
    // Waits for the next event loop turn, so that the current mouse or key event is over. The
    // widget may be deleted, hidden or disabled by then, hence the second test.
    QTimer::singleShot(0, this, [focus] {
        if (focus && focus->isVisible() && focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus)
            focus->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace orvel
