#pragma once

#include <functional>

namespace orvel {

// The keyboard focus of one tab's content. The view attaches the tab's content while it is
// built; the workspace asks it to take the focus when its tab is selected and to give it up
// when its tab is hidden. Disposed one turn of the event loop after its tab closed, when it
// lets go of what the view attached.
class WorkspaceFocusScope {
public:
    WorkspaceFocusScope() = default;
    WorkspaceFocusScope(const WorkspaceFocusScope &) = delete;
    WorkspaceFocusScope &operator=(const WorkspaceFocusScope &) = delete;

    void attach(std::function<void()> requestFocus, std::function<void()> unfocus);
    void detach();
    bool isAttached() const { return static_cast<bool>(_requestFocus); }
    bool isDisposed() const { return _disposed; }

    // Each does nothing while nothing is attached.
    void requestFocus() const;
    void unfocus() const;

private:
    friend class WorkspaceTab;
    void dispose();

    std::function<void()> _requestFocus;
    std::function<void()> _unfocus;
    bool _disposed = false;
};

} // namespace orvel
