#pragma once

#include "app/workspace/workspace_page_registry.h"

namespace orvel {

// The pages the program has. Each screen family adds its page here as it comes.
WorkspacePageRegistry desktopWorkspacePages();

} // namespace orvel
