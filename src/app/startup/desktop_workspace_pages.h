#pragma once

#include "ui/workspace/workspace_page_registry.h"

namespace orvel {

class ProviderContainer;

// The pages the program has, over the container of the window's process (it must outlive the
// registry's pages). Each screen family adds its page here as it comes.
WorkspacePageRegistry desktopWorkspacePages(const ProviderContainer &container);

} // namespace orvel
