/*
 * Starts the shell, checks that the page registry offers the settings section, and opens it with a
 * real click on its sidebar entry, waiting until the page is visible.
 */
#include "app/startup/desktop_workspace_pages.h"
#include "app/startup/started_program.h"
#include "providers/container/provider_container.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// "Ayarlar" is in the program's sidebar and section menus and opens the settings page.
TEST(SettingsPageShell, TheSidebarOffersAndOpensTheSettingsPage)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    EXPECT_TRUE(desktopWorkspacePages(shell.container()).isOffered(WorkspaceSection::settings, {}))
        << "the section menus offer what the registry offers";
    QWidget *entry = testing::visibleChild(*window, u"app-sidebar-section-8"_s);
    ASSERT_TRUE(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"settings-page"_s) != nullptr; }));
    // The backup part shows that the page's content is there, so the usage row missing below is
    // not just a page still being built.
    EXPECT_TRUE(testing::visibleChild(*window, u"settings-backup"_s));
    EXPECT_FALSE(testing::visibleChild(*window, u"settings-usage-row"_s)) << "the network is off in this run";
}

} // namespace
} // namespace orvel
