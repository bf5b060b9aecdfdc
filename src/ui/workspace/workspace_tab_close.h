#pragma once

#include "services/close/ui_delay.h"

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace orvel {

struct DesktopWorkspaceScope;
class WorkspaceTab;

// Writes the pending editor saves of one tab (by its id, the tabs' save scope); answers once
// whether everything was written. May throw instead of answering.
using WorkspaceTabSaveFlush = std::function<void(int tabId, std::function<void(bool saved)> answer)>;

struct WorkspaceTabCloseOptions {
    // None: the tab has nothing pending.
    WorkspaceTabSaveFlush flushSaves{};
    // A flush that has not answered by then counts as failed.
    std::chrono::milliseconds flushTimeLimit{5000};
    UiDelay delay = eventLoopDelay;
};

// Whether a workspace tab may close, the workspace view's close callback: selects the tab so the
// user sees what will close, then asks "<title> sekmesini kapat?" over the window of `context`.
// "Sekmeyi kapat" writes the tab's pending saves within the time limit and answers whether they
// were written; a tab kept open that way is explained in the window's snack bar for 4 seconds.
// "Vazgeç" or Escape answer false.
void closeWorkspaceTab(QWidget *context, const DesktopWorkspaceScope &scope, const std::shared_ptr<WorkspaceTab> &tab,
                       const WorkspaceTabCloseOptions &options, std::function<void(bool mayClose)> answer);

using WorkspaceTabCloser =
    std::function<void(const std::shared_ptr<WorkspaceTab> &tab, std::function<void(bool mayClose)> answer)>;

// The workspace view's close callback for the window of `scope`: closeWorkspaceTab over the
// window that shows the tab (found from the tab's page stack). A tab the view has not built
// cannot be asked about and is kept. `scope` must outlive the callback.
WorkspaceTabCloser workspaceTabCloser(const DesktopWorkspaceScope &scope, WorkspaceTabCloseOptions options = {});

} // namespace orvel
