/*
 * Small helpers that let workspace tests compare tabs by id, in order, and count change
 * notifications.
 */
#pragma once

#include "ui/workspace/desktop_workspace_controller.h"

#include <vector>

namespace orvel::testing {

inline std::vector<int> tabIds(const DesktopWorkspaceController::Tabs &tabs)
{
    std::vector<int> ids;
    for (const auto &tab : tabs)
        ids.push_back(tab->id());
    return ids;
}

// Counts the controller's notifications.
struct NotificationCounter {
    // The listener keeps a pointer to this counter, so the counter must not be moved or destroyed
    // while the notifier can still fire.
    explicit NotificationCounter(ChangeNotifier &notifier)
    {
        notifier.addListener([this] { ++count; });
    }
    // Returns the count and resets it, so a check sees only what came since the last take.
    int take() { return std::exchange(count, 0); }
    int count = 0;
};

} // namespace orvel::testing
