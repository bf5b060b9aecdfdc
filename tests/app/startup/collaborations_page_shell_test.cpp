/*
 * Opens the program, builds the workspace page registry from its container and asks it about one
 * section under three combinations of two switches.
 */
#include "app/startup/desktop_workspace_pages.h"
#include "app/startup/started_program.h"
#include "providers/container/provider_container.h"
#include "providers/shell/shell_providers.h"

#include <gtest/gtest.h>

namespace orvel::collaborations_page_shell_test {

// "İş Birlikleri" has its page, offered only while the creator and collaboration switches are
// both on.
TEST(CollaborationsPageShell, TheSectionHasItsPageWithBothSwitchesOn)
{
    testing::StartedShell shell;
    ASSERT_TRUE(shell.open());
    const ProviderContainer &container = shell.container();
    const WorkspacePageRegistry pages = desktopWorkspacePages(container);
    // The switches are passed with the question, so the stored feature settings need not change
    // between checks. One switch alone must not be enough, whichever it is.
    EXPECT_TRUE(pages.isOffered(WorkspaceSection::collaborations, {.creator = true, .collaboration = true}));
    EXPECT_FALSE(pages.isOffered(WorkspaceSection::collaborations, {.creator = true, .collaboration = false}));
    EXPECT_FALSE(pages.isOffered(WorkspaceSection::collaborations, {.creator = false, .collaboration = true}));
}

} // namespace orvel::collaborations_page_shell_test
