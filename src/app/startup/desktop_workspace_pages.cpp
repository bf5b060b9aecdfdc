#include "app/startup/desktop_workspace_pages.h"

namespace orvel {

WorkspacePageRegistry desktopWorkspacePages()
{
    return {};
}

} // namespace orvel
