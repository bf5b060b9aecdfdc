/*
 * Drives the settings page's creator switch with real clicks and checks the sidebar and the stored
 * row after each one. A click goes through the provider container to the database, and the feed
 * from followCreatorFeature carries the change into the shell's feature switches, which decide the
 * sidebar's groups. The feed must therefore live for the whole test.
 */
#include "app/shell/shell_fixture.h"
#include "app/shell/workspace_feature_feed.h"
#include "features/settings/settings_page.h"
#include "providers/shell/shell_providers.h"

#include "process_events_until.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::settleWorkspace;

// The switch on the settings page hides the creator group of the sidebar and brings it back,
// through the stored switch the window follows.
TEST(SettingsCreatorSwitch, HidesAndShowsTheCreatorGroupOfTheSidebar)
{
    testing::ShellFixture shell;
    const ProviderSubscription feed = followCreatorFeature(shell.timer.container, shell.features);
    shell.registry.add(WorkspaceSection::settings, [&shell](const WorkspaceSectionPageContext &) -> QWidget * {
        return new SettingsPage(shell.timer.container, {});
    });
    const auto creatorGroupShown = [&](bool shown) {
        // Compares presence with the wanted state, so one helper waits both for the group to
        // appear and for it to vanish; the result is false if the wait runs out.
        return testing::processEventsUntil([&] { return (shell.find(u"app-sidebar-group-creator"_s) != nullptr) == shown; });
    };
    ASSERT_TRUE(creatorGroupShown(true)) << "on without a stored row";

    QTest::mouseClick(shell.entry(8), Qt::LeftButton);
    settleWorkspace();
    auto *creator = shell.find<QCheckBox>(u"settings-creator-switch"_s);
    ASSERT_TRUE(creator && creator->isVisible());
    EXPECT_TRUE(creator->isChecked());

    creator->click();
    EXPECT_TRUE(creatorGroupShown(false));
    EXPECT_FALSE(shell.entryLabels().contains(u"Envanter"_s));
    EXPECT_FALSE(shell.entryLabels().contains(u"İş Birlikleri"_s));
    EXPECT_EQ(shell.timer.files.value(u"SELECT value FROM app_settings WHERE key = 'orvel_creator_enabled'"_s),
              SqlValue(u"0"_s));

    // Looked up afresh, so the check does not rest on the page keeping the same widget through the
    // switch.
    creator = shell.find<QCheckBox>(u"settings-creator-switch"_s);
    ASSERT_TRUE(creator);
    EXPECT_FALSE(creator->isChecked());
    creator->click();
    EXPECT_TRUE(creatorGroupShown(true));
    EXPECT_TRUE(shell.entryLabels().contains(u"Envanter"_s));
    EXPECT_EQ(shell.timer.files.value(u"SELECT value FROM app_settings WHERE key = 'orvel_creator_enabled'"_s),
              SqlValue(u"1"_s));
}

} // namespace
} // namespace orvel
