#pragma once

#include "ui/workspace/workspace_route.h"

#include <QString>

class QWidget;

namespace orvel {

// How a page opens a detail page from one of its widgets (`context`): inside a workspace tab
// in that tab, from elsewhere in a window in the active tab of its focused pane, and outside
// the workspace on the nearest page stack. A page already open under `routeKey` is selected
// instead. `finished` hears once, when the page has closed or at once when nothing was pushed.
// Throws a StateError when `context` lies under no page stack and the page must be pushed there.
void openWorkspacePage(const QWidget *context, WorkspacePageBuilder page, const QString &routeKey,
                       WorkspacePageFinished finished = {});

} // namespace orvel
