#pragma once

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// The layout of one desktop window: its panes' active tabs, the focused pane, the split and
// its ratio, and the history of selected tabs with its cursor.
class WorkspaceWindow {
public:
    // Tells whether a tab id still belongs to the window (the tab exists and lies in it).
    using BelongsToWindow = std::function<bool(int tabId)>;

    static constexpr double minRatio = 0.2;
    static constexpr double maxRatio = 0.8;

    // Checks the id.
    explicit WorkspaceWindow(int id);

    int id() const { return _id; }
    int focusedPane() const { return _focusedPane; }
    std::optional<int> leftTabId() const { return _leftTabId; }
    std::optional<int> rightTabId() const { return _rightTabId; }
    // The active tab id of a pane: leftTabId for pane 0, rightTabId for pane 1.
    std::optional<int> slot(int pane) const { return pane == 0 ? _leftTabId : _rightTabId; }
    // Pane 0's share of the width, within minRatio..maxRatio.
    double ratio() const { return _ratio; }
    bool splitFlag() const { return _split; }
    // Two panes are shown: the flag is set or pane 1 has an active tab.
    bool isSplit() const { return _split || _rightTabId.has_value(); }
    const std::vector<int> &history() const { return _history; }
    // -1 while the history is empty.
    int historyIndex() const { return _historyIndex; }

    // Appends the id after the cursor, dropping the entries after it, unless the cursor
    // already stands on that id.
    void recordSelection(int tabId);
    bool canGoBack(const BelongsToWindow &belongs) const;
    bool canGoForward(const BelongsToWindow &belongs) const;
    // Moves the cursor to the nearest earlier (later) entry that belongs and gives its id;
    // nothing when none does, and the cursor stays.
    std::optional<int> goBack(const BelongsToWindow &belongs);
    std::optional<int> goForward(const BelongsToWindow &belongs);

private:
    friend class DesktopWorkspaceController;
    void setSlot(int pane, std::optional<int> tabId) { (pane == 0 ? _leftTabId : _rightTabId) = tabId; }
    // Clears the tab from both slots.
    void clearSlots(int tabId);
    // The position of the nearest entry before (-1) or after (1) the cursor that belongs.
    std::optional<int> _nearest(const BelongsToWindow &belongs, int direction) const;
    std::optional<int> _moveTo(std::optional<int> index);

    int _id;
    int _focusedPane = 0;
    std::optional<int> _leftTabId;
    std::optional<int> _rightTabId;
    double _ratio = 0.5;
    bool _split = false;
    std::vector<int> _history;
    int _historyIndex = -1;
};

} // namespace orvel
