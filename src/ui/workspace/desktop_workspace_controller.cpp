/*
 * Keeps the tabs, the windows' slots and the focused pane in step. Apart from dispose, the
 * changing operations check for disposal first, find or create the window, then change its tabs.
 * Selections go through _selectTab, which writes the pane's slot, records the history, calls the
 * activation callback and queues the keyboard focus. _tabs holds the strip order and _tabsById the
 * same tabs by id, so adding or removing a tab must touch both. A slot is just a tab id, so
 * _normalizeWindow repairs slots and focus after tabs have been moved or removed.
 */
#include "ui/workspace/desktop_workspace_controller.h"

#include "ui/workspace/workspace_checks.h"
#include "core/errors/errors.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

DesktopWorkspaceController::DesktopWorkspaceController(std::function<void(int windowId)> onActivateWindow)
    : _onActivateWindow(std::move(onActivateWindow))
{
    // The first tab is set up directly and not through _selectTab, so construction calls no
    // activation callback and queues no focus handoff. It takes id 1, which is why _nextTabId
    // starts at 2.
    auto &window = _ensureWindow(0);
    auto first = WorkspaceTab::create(1, WorkspaceSection::tasks, 0, 0);
    _tabs.push_back(first);
    _tabsById.emplace(first->id(), first);
    window.setSlot(0, first->id());
    window.recordSelection(first->id());
}

DesktopWorkspaceController::~DesktopWorkspaceController() = default;

// Readers ---------------------------------------------------------------------------------

std::shared_ptr<const WorkspaceWindow> DesktopWorkspaceController::window(int windowId) const
{
    // Hands out the live window, not a snapshot: a holder sees later changes to its slots, focus
    // and ratio.
    const auto found = _windows.find(windowId);
    return found == _windows.end() ? nullptr : found->second;
}

std::shared_ptr<WorkspaceTab> DesktopWorkspaceController::activeTab(int windowId, std::optional<int> pane) const
{
    const auto *window = _window(windowId);
    if (!window)
        return nullptr;
    const int shown = pane.value_or(window->focusedPane());
    const auto lies = [&](const WorkspaceTab &tab) {
        return !tab.retained() && tab.windowId() == windowId && tab.pane() == shown;
    };
    // The slot counts only while its tab is still visible in this very pane. An id whose tab was
    // removed, retained or moved falls through to the first visible tab in strip order.
    if (const auto slot = window->slot(shown)) {
        const auto found = _tabsById.find(*slot);
        if (found != _tabsById.end() && lies(*found->second))
            return found->second;
    }
    const auto first = std::ranges::find_if(_tabs, [&](const auto &tab) { return lies(*tab); });
    return first == _tabs.end() ? nullptr : *first;
}

DesktopWorkspaceController::Tabs DesktopWorkspaceController::tabsIn(int windowId, int pane) const
{
    return _tabsWhere(windowId, pane, false);
}

DesktopWorkspaceController::Tabs DesktopWorkspaceController::retainedTabsIn(int windowId, int pane) const
{
    return _tabsWhere(windowId, pane, true);
}

bool DesktopWorkspaceController::canGoBack(int windowId) const
{
    const auto *window = _window(windowId);
    return window && window->canGoBack(_belongsTo(windowId));
}

bool DesktopWorkspaceController::canGoForward(int windowId) const
{
    const auto *window = _window(windowId);
    return window && window->canGoForward(_belongsTo(windowId));
}

// Changing operations ---------------------------------------------------------------------

std::shared_ptr<const WorkspaceWindow> DesktopWorkspaceController::ensureWindow(int windowId)
{
    _checkNotDisposed();
    // Has to be read before _ensureWindow, which creates the window without notifying.
    const bool created = !_window(windowId);
    _ensureWindow(windowId);
    if (created)
        notifyListeners();
    return window(windowId);
}

bool DesktopWorkspaceController::selectTab(int tabId)
{
    _checkNotDisposed();
    const auto found = _tabsById.find(tabId);
    if (found == _tabsById.end())
        return false;
    _selectTab(found->second, true);
    return true;
}

std::shared_ptr<WorkspaceTab> DesktopWorkspaceController::navigateSection(WorkspaceSection section, int windowId)
{
    _checkNotDisposed();
    checkWorkspaceSection(section);
    auto tab = _tabOfSection(section);
    // A visible tab wins over `windowId`: it is selected in whatever window and pane it stands,
    // and the focused pane of the requested window is left alone.
    if (tab && !tab->retained()) {
        _selectTab(tab, true);
        return tab;
    }
    const int pane = _ensureWindow(windowId).focusedPane();
    const auto current = activeTab(windowId, pane);
    if (!tab)
        tab = _newTab(pane, section, windowId);
    tab->setWindowId(windowId);
    tab->setPane(pane);
    // With an empty pane `current` is null, so nothing is retained and the tab just becomes
    // visible.
    _replaceVisibleSlot(current, tab);
    // Selecting with notify false leaves a single notification, sent below once the strip, the
    // slot and the history agree.
    _selectTab(tab, false);
    notifyListeners();
    return tab;
}

std::shared_ptr<WorkspaceTab> DesktopWorkspaceController::openSection(WorkspaceSection section, int pane, int windowId)
{
    _checkNotDisposed();
    checkWorkspaceSection(section);
    checkWorkspacePane(pane);
    auto tab = _tabOfSection(section);
    if (!tab) {
        auto &window = _ensureWindow(windowId);
        if (pane == 1)
            window._split = true;
        tab = _newTab(pane, section, windowId);
        _selectTab(tab, false);
        notifyListeners();
        return tab;
    }
    // Clearing the retained flag before selecting is what makes this an extra tab. _selectTab
    // would otherwise treat it as a returning tab and retain the pane's active one in exchange. A
    // tab that is already visible skips this block and is selected where it is, whatever `pane`
    // says.
    if (tab->retained()) {
        _ensureWindow(windowId);
        tab->setWindowId(windowId);
        tab->setPane(pane);
        tab->setRetained(false);
    }
    _selectTab(tab, true);
    return tab;
}

bool DesktopWorkspaceController::focusPane(int windowId, int pane)
{
    _checkNotDisposed();
    checkWorkspacePane(pane);
    auto *window = _window(windowId);
    if (!window)
        return false;
    const bool leftShows = !tabsIn(windowId, 0).empty();
    const bool rightShows = !tabsIn(windowId, 1).empty();
    // An empty pane gives way to the one with tabs, except that an empty right pane may take the
    // focus while the split flag is on. Asking for pane 1 with tabs only on the left gives 0 when
    // the flag is off and 1 when it is on. Asking for pane 0 with tabs only on the right gives 1.
    int target = pane;
    if (pane == 1 && !rightShows && !window->splitFlag())
        target = leftShows ? 0 : 1;
    else if (pane == 0 && !leftShows && rightShows)
        target = 1;
    if (target == window->focusedPane())
        return false;
    window->_focusedPane = target;
    notifyListeners();
    return true;
}

bool DesktopWorkspaceController::setSplit(int windowId)
{
    _checkNotDisposed();
    auto &window = _ensureWindow(windowId);
    if (window.splitFlag())
        return false;
    window._split = true;
    notifyListeners();
    return true;
}

bool DesktopWorkspaceController::mergePanes(int windowId)
{
    _checkNotDisposed();
    auto *window = _window(windowId);
    if (!window)
        return false;
    // Retained tabs are included, since one left behind in pane 1 would come back there later and
    // turn the split on again.
    const auto right = retainedTabsIn(windowId, 1);
    if (right.empty() && !window->splitFlag() && window->focusedPane() == 0 && !window->rightTabId())
        return false;
    // Read before the panes change, because the answer depends on the focused pane and its slot.
    const auto active = activeTab(windowId);
    for (const auto &tab : right)
        tab->setPane(0);
    window->_split = false;
    window->setSlot(1, std::nullopt);
    window->_focusedPane = 0;
    // If the focused tab stood on the right, it takes over slot 0 so that the user stays on it.
    // Otherwise the left pane keeps its own active tab. This comes before _normalizeWindow, which
    // leaves a slot alone when it names a visible tab.
    const bool activeWasRight = active && std::ranges::find(right, active) != right.end();
    if (activeWasRight)
        window->setSlot(0, active->id());
    _normalizeWindow(*window);
    if (activeWasRight)
        _scheduleFocusHandoff(active);
    notifyListeners();
    return true;
}

bool DesktopWorkspaceController::moveTab(int tabId, int pane, int windowId)
{
    _checkNotDisposed();
    checkWorkspacePane(pane);
    const auto found = _tabsById.find(tabId);
    if (found == _tabsById.end())
        return false;
    const auto tab = found->second;
    auto &target = _ensureWindow(windowId);
    // Already in place, so this is a plain selection. A retained tab comes back here through
    // _selectTab, taking the place of the pane's active tab.
    if (tab->windowId() == windowId && tab->pane() == pane) {
        _selectTab(tab, true);
        return true;
    }
    // The old window is found through the tab's own window id, so this must come before
    // setWindowId.
    auto *old = _window(tab->windowId());
    if (old)
        old->clearSlots(tab->id());
    tab->setWindowId(windowId);
    tab->setPane(pane);
    tab->setRetained(false);
    if (pane == 1)
        target._split = true;
    // Runs after the tab has its new place, so the vacated pane cannot choose it again. It also
    // runs after the split flag is set, which matters when both panes belong to the same window.
    if (old)
        _normalizeWindow(*old);
    _selectTab(tab, false);
    notifyListeners();
    return true;
}

bool DesktopWorkspaceController::placeTabInSplit(int tabId, int pane, int windowId)
{
    _checkNotDisposed();
    checkWorkspacePane(pane);
    const auto found = _tabsById.find(tabId);
    if (found == _tabsById.end() || found->second->retained())
        return false;
    const auto tab = found->second;
    auto &window = _ensureWindow(windowId);
    if (!window.isSplit() && pane == 0) {
        // Dropped on the left edge of a one-pane window: the others make way to the right.
        const auto previous = activeTab(windowId, 0);
        // With tabs 1, 2 and 3 in pane 0 and 2 active, dropping 3 on the left sends 1 and 2 to
        // pane 1, names 2 in slot 1 and leaves 3 alone on the left. Retained tabs move along with
        // the visible ones.
        for (const auto &other : retainedTabsIn(windowId, 0)) {
            if (other != tab)
                other->setPane(1);
        }
        window.setSlot(0, std::nullopt);
        window.setSlot(1, previous && previous != tab ? std::optional<int>(previous->id()) : std::nullopt);
    }
    // moveTab turns the split on just for pane 1, so a drop on the left needs it set here.
    window._split = true;
    const bool moved = moveTab(tabId, pane, windowId);
    _normalizeWindow(window);
    // moveTab may stay silent when the tab was already in place and selected, yet the split and
    // the other tabs may have changed above.
    notifyListeners();
    return moved;
}

bool DesktopWorkspaceController::setRatio(int windowId, double ratio)
{
    _checkNotDisposed();
    // std::clamp passes NaN through, and NaN compares unequal to every ratio, so without this
    // check it would be stored.
    if (!std::isfinite(ratio))
        return false;
    auto &window = _ensureWindow(windowId);
    const double clamped = std::clamp(ratio, WorkspaceWindow::minRatio, WorkspaceWindow::maxRatio);
    if (clamped == window.ratio())
        return false;
    window._ratio = clamped;
    notifyListeners();
    return true;
}

bool DesktopWorkspaceController::goBack(int windowId)
{
    _checkNotDisposed();
    auto *window = _window(windowId);
    const auto tabId = window ? window->goBack(_belongsTo(windowId)) : std::nullopt;
    if (!tabId)
        return false;
    // Stepping through the history must not be recorded as a new selection, hence record is false.
    // `at` throws for an unknown id, so this relies on the history returning an id that the
    // predicate accepted.
    _selectTab(_tabsById.at(*tabId), true, false);
    return true;
}

bool DesktopWorkspaceController::goForward(int windowId)
{
    _checkNotDisposed();
    auto *window = _window(windowId);
    const auto tabId = window ? window->goForward(_belongsTo(windowId)) : std::nullopt;
    if (!tabId)
        return false;
    _selectTab(_tabsById.at(*tabId), true, false);
    return true;
}

bool DesktopWorkspaceController::removeTab(int tabId)
{
    _checkNotDisposed();
    const auto found = _tabsById.find(tabId);
    if (found == _tabsById.end())
        return false;
    const auto tab = found->second;
    // The tab leaves both containers before _normalizeWindow runs, so it cannot be picked as its
    // own successor. The local shared pointer keeps it alive until it is closed.
    _tabsById.erase(found);
    std::erase(_tabs, tab);
    auto *window = _window(tab->windowId());
    const bool wasActive = window && (window->leftTabId() == tabId || window->rightTabId() == tabId);
    // Cancels a handoff that is still queued, even when the removed tab was not the active one.
    ++_focusGeneration;
    if (window) {
        window->clearSlots(tabId);
        _normalizeWindow(*window);
    }
    tab->close();
    // wasActive implies that the window exists. After the last tab there is no successor, and the
    // null tab queues nothing.
    if (wasActive)
        _scheduleFocusHandoff(activeTab(window->id()));
    notifyListeners();
    return true;
}

void DesktopWorkspaceController::dispose()
{
    if (isDisposed())
        return;
    ChangeNotifier::dispose();
    ++_focusGeneration;
    for (const auto &tab : _tabs)
        tab->close();
    _tabs.clear();
    _tabsById.clear();
    _windows.clear();
}

// Helpers ---------------------------------------------------------------------------------

void DesktopWorkspaceController::_checkNotDisposed() const
{
    if (isDisposed())
        throw StateError(u"DesktopWorkspaceController is disposed"_s);
}

WorkspaceWindow *DesktopWorkspaceController::_window(int windowId) const
{
    const auto found = _windows.find(windowId);
    return found == _windows.end() ? nullptr : found->second.get();
}

WorkspaceWindow &DesktopWorkspaceController::_ensureWindow(int windowId)
{
    if (auto *window = _window(windowId))
        return *window;
    auto window = std::make_shared<WorkspaceWindow>(windowId);
    return *_windows.emplace(windowId, std::move(window)).first->second;
}

// Appends at the end of the strip and notifies nobody; callers place the tab, select it and
// notify.
std::shared_ptr<WorkspaceTab> DesktopWorkspaceController::_newTab(int pane, WorkspaceSection section, int windowId)
{
    auto tab = WorkspaceTab::create(_nextTabId, section, windowId, pane);
    ++_nextTabId;
    _tabs.push_back(tab);
    _tabsById.emplace(tab->id(), tab);
    return tab;
}

std::shared_ptr<WorkspaceTab> DesktopWorkspaceController::_tabOfSection(WorkspaceSection section) const
{
    const auto found = std::ranges::find_if(_tabs, [&](const auto &tab) { return tab->section() == section; });
    return found == _tabs.end() ? nullptr : *found;
}

DesktopWorkspaceController::Tabs DesktopWorkspaceController::_tabsWhere(int windowId, int pane,
                                                                        bool withRetained) const
{
    Tabs found;
    for (const auto &tab : _tabs) {
        if (tab->windowId() == windowId && tab->pane() == pane && (withRetained || !tab->retained()))
            found.push_back(tab);
    }
    return found;
}

WorkspaceWindow::BelongsToWindow DesktopWorkspaceController::_belongsTo(int windowId) const
{
    // Retained tabs pass too, so going back can bring a replaced tab into view again. The
    // predicate holds `this` and must not outlive the controller.
    return [this, windowId](int tabId) {
        const auto found = _tabsById.find(tabId);
        return found != _tabsById.end() && found->second->windowId() == windowId;
    };
}

void DesktopWorkspaceController::_selectTab(const std::shared_ptr<WorkspaceTab> &tab, bool notify, bool record)
{
    auto *window = _window(tab->windowId());
    if (!window)
        return;
    // A retained tab returns by swapping with the pane's active tab, which becomes retained in its
    // place.
    if (tab->retained())
        _replaceVisibleSlot(activeTab(window->id(), tab->pane()), tab);
    // Compared before the writes below, which would make the answer false every time.
    const bool changed = window->focusedPane() != tab->pane() || window->slot(tab->pane()) != tab->id();
    window->_focusedPane = tab->pane();
    window->setSlot(tab->pane(), tab->id());
    if (tab->pane() == 1)
        window->_split = true;
    if (record)
        window->recordSelection(tab->id());
    // The callback runs after the slot is written but before listeners hear of the change.
    if (_onActivateWindow)
        _onActivateWindow(window->id());
    _scheduleFocusHandoff(tab);
    if (notify && changed)
        notifyListeners();
}

void DesktopWorkspaceController::_replaceVisibleSlot(const std::shared_ptr<WorkspaceTab> &current,
                                                     const std::shared_ptr<WorkspaceTab> &tab)
{
    if (current && current != tab) {
        current->setRetained(true);
        current->focusScope().unfocus();
        // The new tab takes the old one's place in the strip.
        std::erase(_tabs, tab);
        // Searched after the erase, which can shift positions. With strip 1, 2, 3, 4, current 2
        // and tab 4, the result is 1, 4, 2, 3; since 2 is now retained, the user sees 1, 4, 3.
        const auto place = std::ranges::find(_tabs, current);
        _tabs.insert(place, tab);
    }
    tab->setRetained(false);
}

void DesktopWorkspaceController::_normalizeWindow(WorkspaceWindow &window)
{
    // A slot that names a visible tab of its pane is kept; otherwise the pane's first visible tab
    // takes it, or it becomes empty.
    for (const int pane : {0, 1}) {
        const auto visible = tabsIn(window.id(), pane);
        const auto slot = window.slot(pane);
        const bool named = slot && std::ranges::any_of(visible, [&](const auto &tab) { return tab->id() == *slot; });
        if (!named)
            window.setSlot(pane, visible.empty() ? std::nullopt : std::optional<int>(visible.front()->id()));
    }
    const bool leftShows = !tabsIn(window.id(), 0).empty();
    const bool rightShows = !tabsIn(window.id(), 1).empty();
    // Follows the same rule as focusPane: an empty right pane keeps the focus while the split flag
    // is on.
    if (window.focusedPane() == 0 && !leftShows && rightShows)
        window._focusedPane = 1;
    else if (window.focusedPane() == 1 && !rightShows && !window.splitFlag() && leftShows)
        window._focusedPane = 0;
}

void DesktopWorkspaceController::_scheduleFocusHandoff(const std::shared_ptr<WorkspaceTab> &tab)
{
    // Counted up even when nothing is queued, so a null tab still cancels an earlier handoff. If
    // two tabs are selected in one turn with generations 7 and 8, the first callback finds 8 and
    // returns, and just the second tab gets the focus.
    const int generation = ++_focusGeneration;
    if (isDisposed() || !tab || tab->closed())
        return;
    // After the current turn, once the views have been rebuilt for the selection; a later
    // selection, removal or disposal overtakes it.
    QTimer::singleShot(0, &_context, [this, generation, weak = std::weak_ptr<WorkspaceTab>(tab)] {
        const auto alive = weak.lock();
        if (isDisposed() || generation != _focusGeneration || !alive || alive->closed())
            return;
        // The generation does not cover every change: focusPane, for one, moves the focused pane
        // without counting it up. The tab must therefore still be open, in the focused pane and
        // active there.
        const auto mapped = _tabsById.find(alive->id());
        const auto *window = _window(alive->windowId());
        if (mapped == _tabsById.end() || mapped->second != alive || !window || window->focusedPane() != alive->pane() ||
            activeTab(window->id(), alive->pane()) != alive)
            return;
        if (alive->focusScope().isAttached())
            alive->focusScope().requestFocus();
    });
}

} // namespace orvel
