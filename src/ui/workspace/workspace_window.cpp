/*
 * Keeps a window's selection history as a list with a cursor, much like a browser's. Tabs that
 * close or move away stay in the list; the caller's `belongs` test skips them at navigation time.
 */
#include "ui/workspace/workspace_window.h"

#include "ui/workspace/workspace_checks.h"

namespace orvel {

WorkspaceWindow::WorkspaceWindow(int id) : _id(id)
{
    checkWorkspaceWindowId(id);
}

void WorkspaceWindow::recordSelection(int tabId)
{
    if (_historyIndex >= 0 && _history[static_cast<std::size_t>(_historyIndex)] == tabId)
        return;
    // With history 1, 2, 3 and the cursor on 2, selecting 4 leaves 1, 2, 4 with the cursor on 4.
    // An empty history has cursor -1, so this resizes to 0.
    _history.resize(static_cast<std::size_t>(_historyIndex + 1));
    _history.push_back(tabId);
    _historyIndex = static_cast<int>(_history.size()) - 1;
}

bool WorkspaceWindow::canGoBack(const BelongsToWindow &belongs) const
{
    return _nearest(belongs, -1).has_value();
}

bool WorkspaceWindow::canGoForward(const BelongsToWindow &belongs) const
{
    return _nearest(belongs, 1).has_value();
}

std::optional<int> WorkspaceWindow::goBack(const BelongsToWindow &belongs)
{
    return _moveTo(_nearest(belongs, -1));
}

std::optional<int> WorkspaceWindow::goForward(const BelongsToWindow &belongs)
{
    return _moveTo(_nearest(belongs, 1));
}

// Starts one step beyond the cursor, so the current entry never counts. In 5, 7, 9 with the cursor
// on 9 and tab 7 gone, going back finds index 0.
std::optional<int> WorkspaceWindow::_nearest(const BelongsToWindow &belongs, int direction) const
{
    const int size = static_cast<int>(_history.size());
    for (int i = _historyIndex + direction; i >= 0 && i < size; i += direction) {
        if (belongs(_history[static_cast<std::size_t>(i)]))
            return i;
    }
    return std::nullopt;
}

std::optional<int> WorkspaceWindow::_moveTo(std::optional<int> index)
{
    if (!index)
        return std::nullopt;
    _historyIndex = *index;
    return _history[static_cast<std::size_t>(*index)];
}

// The history is left alone; _nearest passes over the tab later.
void WorkspaceWindow::clearSlots(int tabId)
{
    if (_leftTabId == tabId)
        _leftTabId.reset();
    if (_rightTabId == tabId)
        _rightTabId.reset();
}

} // namespace orvel
