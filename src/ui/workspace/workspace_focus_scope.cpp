/*
 * Holds a pair of focus callbacks that attach() replaces together and detach() clears together.
 */
#include "ui/workspace/workspace_focus_scope.h"

#include <utility>

namespace orvel {

void WorkspaceFocusScope::attach(std::function<void()> requestFocus, std::function<void()> unfocus)
{
    _requestFocus = std::move(requestFocus);
    _unfocus = std::move(unfocus);
}

void WorkspaceFocusScope::detach()
{
    _requestFocus = nullptr;
    _unfocus = nullptr;
}

void WorkspaceFocusScope::requestFocus() const
{
    if (_requestFocus)
        _requestFocus();
}

void WorkspaceFocusScope::unfocus() const
{
    if (_unfocus)
        _unfocus();
}

void WorkspaceFocusScope::dispose()
{
    // Clearing the callbacks also releases whatever they captured, even if the scope itself is
    // still held elsewhere.
    detach();
    _disposed = true;
}

} // namespace orvel
