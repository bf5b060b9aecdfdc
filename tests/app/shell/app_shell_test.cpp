/*
 * Tests the main window's shell: a sidebar of sections beside a workspace of tabs and panes.
 * Window size, the split state and the feature switches decide how the sidebar is built, while
 * clicks and keys on its entries open sections through the workspace controller. Changes reach the
 * widgets later, so the tests call settleWorkspace() before they look at the result. Widgets are
 * found by object name, and since the sidebar may be rebuilt, they are looked up again after a
 * change.
 */
#include "providers/shell/shell_providers.h"
#include "app/shell/shell_fixture.h"
#include "app/shell/workspace_feature_feed.h"
#include "ui/widgets/widget_screenshot.h"
#include "application/recording_telemetry.h"
#include "scoped_environment_variable.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

using S = WorkspaceSection;

using testing::ShellFixture;
using testing::settleWorkspace;

// The labels in sidebar order, with all features on; comparisons with this list check the order
// too.
const QStringList kAllEntries = {u"Kategoriler"_s, u"Görevler"_s,       u"Rutinler"_s,      u"Bugün"_s,
                                 u"Odak"_s,        u"Takvim"_s,         u"Notlar"_s,        u"Envanter"_s,
                                 u"İçerik Üretimi"_s, u"İş Birlikleri"_s, u"Bütçe"_s,        u"Ayarlar"_s};

// False both for a widget that does not exist and for one that is hidden. Tests that need to know
// a widget was not built at all use find() instead.
bool shows(const ShellFixture &shell, const QString &name)
{
    const QWidget *widget = shell.find(name);
    return widget && widget->isVisible();
}

struct WidthCase {
    const char *name;
    QSize window;
    bool split;
    int sidebarWidth;
};
// 1200 is the first width with the full sidebar and 1199 the last compact one; the split case is
// far wider, so only the split can make it compact.
const WidthCase kWidthCases[] = {
    {"exactly 1200 wide", {1200, 800}, false, 232},
    {"1199 wide", {1199, 800}, false, 76},
    {"wide but split", {1600, 900}, true, 76},
};

TEST(AppShell, TheSidebarIsCompactBelow1200PixelsAndWhileTheWindowIsSplit)
{
    for (const WidthCase &c : kWidthCases) {
        SCOPED_TRACE(c.name);
        ShellFixture shell(c.window);
        if (c.split) {
            ASSERT_TRUE(shell.controller.setSplit(0));
            settleWorkspace();
        }
        EXPECT_EQ(shell.sidebar()->width(), c.sidebarWidth);
        const bool compact = c.sidebarWidth == 76;
        EXPECT_EQ(shows(shell, u"app-sidebar-name"_s), !compact) << "the product name";
        EXPECT_EQ(shows(shell, u"app-sidebar-group-workspace"_s), !compact) << "the group label";
        EXPECT_EQ(shell.entryLabels(), kAllEntries);
        // entry() takes a section's number, not its place in the list: 9 is "Odak", which stands
        // fifth in kAllEntries. The full sidebar shows the label, so there the tooltip is empty.
        EXPECT_EQ(shell.entry(9)->toolTip(), compact ? u"Odak"_s : QString()) << "compact entries name themselves";
    }

    // Merging the panes again brings the full sidebar back.
    ShellFixture shell({1600, 900});
    shell.controller.openSection(S::calendar, 1, 0);
    settleWorkspace();
    EXPECT_EQ(shell.sidebar()->width(), 76) << "a tab in the right pane splits the window";
    shell.controller.mergePanes(0);
    settleWorkspace();
    EXPECT_EQ(shell.sidebar()->width(), 232);
}

TEST(AppShell, BelowSevenHundredSixtyPixelsTheSidebarIsDenseWithoutTheCreatorHint)
{
    ShellFixture shell({1280, 760});
    auto *hint = shell.find<QLabel>(u"app-sidebar-creator-hint"_s);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), u"Orvel Creator Ayarlar’dan kapatılabilir."_s);
    const int fullHeader = shell.find(u"app-sidebar-header"_s)->height();

    // One pixel below the limit: 760 still has the hint and the full header, 759 has neither.
    shell.resize({1280, 759});
    EXPECT_FALSE(shell.find(u"app-sidebar-creator-hint"_s));
    EXPECT_LT(shell.find(u"app-sidebar-header"_s)->height(), fullHeader);
    EXPECT_TRUE(shows(shell, u"app-sidebar-group-creator"_s)) << "the creator group itself stays";

    // The height is ample again, so here the missing hint is due to the width alone.
    shell.resize({1100, 900});
    EXPECT_FALSE(shell.find(u"app-sidebar-creator-hint"_s)) << "no hint in the compact sidebar either";
    EXPECT_TRUE(shell.find(u"app-sidebar-scroll-region"_s));
}

TEST(AppShell, TheCreatorGroupFollowsTheStoredSwitchAndCollaborationsTheirOwn)
{
    ShellFixture shell;
    shell.timer.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('orvel_creator_enabled', '0')"_s);
    // The subscription is kept in a variable for the whole test, so that the later change of the
    // switch still reaches `features`.
    const ProviderSubscription feed = followCreatorFeature(shell.timer.container, shell.features);
    settleWorkspace(); // the stored switch is read at the next turn
    EXPECT_FALSE(shell.find(u"app-sidebar-group-creator"_s));
    EXPECT_FALSE(shell.find(u"app-sidebar-creator-divider"_s));
    EXPECT_FALSE(shell.find(u"app-sidebar-creator-hint"_s));
    EXPECT_EQ(shell.entryLabels(), (QStringList{u"Kategoriler"_s, u"Görevler"_s, u"Rutinler"_s, u"Bugün"_s, u"Odak"_s,
                                                u"Takvim"_s, u"Notlar"_s, u"Bütçe"_s, u"Ayarlar"_s}));

    // Goes through the provider, and so through the feed, unlike the direct set() further down
    // that turns off collaborations alone.
    shell.timer.container.controller(creatorFeatureProvider)->setEnabled(true);
    settleWorkspace();
    auto *group = shell.find<QLabel>(u"app-sidebar-group-creator"_s);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->text(), u"ORVEL CREATOR"_s);
    EXPECT_EQ(shell.entryLabels(), kAllEntries) << "collaborations follow the creator switch";

    shell.features.set({.creator = true, .collaboration = false});
    settleWorkspace();
    QStringList withoutCollaborations = kAllEntries;
    withoutCollaborations.removeOne(u"İş Birlikleri"_s);
    EXPECT_EQ(shell.entryLabels(), withoutCollaborations);
}

TEST(AppShell, ASectionWithoutAPageIsLeftOutAndSoIsAGroupWithoutEntries)
{
    // Only these three sections get a page; the rest must be missing from the sidebar although
    // their features are on.
    ShellFixture shell({1280, 800}, {S::tasks, S::today, S::settings});
    EXPECT_EQ(shell.entryLabels(), (QStringList{u"Görevler"_s, u"Bugün"_s, u"Ayarlar"_s}));
    EXPECT_TRUE(shows(shell, u"app-sidebar-group-workspace"_s));
    EXPECT_FALSE(shell.find(u"app-sidebar-group-creator"_s)) << "the creator feature is on, but it has no page";
}

TEST(AppShell, ChoosingASectionShowsItRecordsTheScreenAndMovesTheHighlight)
{
    // Unset for this part of the test, because a value inherited from the environment could switch
    // the recording off and leave the list empty.
    const testing::ScopedEnvironmentVariable network("ORVEL_DISABLE_NETWORK", std::nullopt);
    testing::RecordingTelemetry telemetry;
    ShellFixture shell;
    EXPECT_EQ(shell.selectedSections(), std::vector<int>{1}) << "the first tab shows the tasks";

    QTest::mouseClick(shell.entry(4), Qt::LeftButton);
    settleWorkspace();
    ASSERT_TRUE(shell.controller.activeTab(0));
    EXPECT_EQ(shell.controller.activeTab(0)->section(), S::calendar);
    EXPECT_EQ(shell.selectedSections(), std::vector<int>{4});

    QTest::mouseClick(shell.entry(11), Qt::LeftButton); // the notes have no screen event
    QTest::mouseClick(shell.entry(1), Qt::LeftButton);
    QTest::mouseClick(shell.entry(1), Qt::LeftButton); // already shown: recorded again
    settleWorkspace();
    // Four clicks so far but three events: the calendar, then the tasks twice. Clicking the
    // section already shown still counts, and the notes add nothing.
    EXPECT_EQ(telemetry.entries, (QStringList{u"screen_calendar=1"_s, u"screen_tasks=1"_s, u"screen_tasks=1"_s}));
    EXPECT_EQ(shell.controller.activeTab(0)->section(), S::tasks);

    // Switched off, even with a blank before the 1: the section opens, nothing is recorded.
    const testing::ScopedEnvironmentVariable off("ORVEL_DISABLE_NETWORK", " 1");
    QTest::mouseClick(shell.entry(8), Qt::LeftButton);
    settleWorkspace();
    EXPECT_EQ(shell.controller.activeTab(0)->section(), S::settings);
    // Still the three events from before: the click on the settings added none.
    EXPECT_EQ(telemetry.entries.size(), 3);

    for (const auto &tab : shell.controller.tabs())
        shell.controller.removeTab(tab->id());
    settleWorkspace();
    EXPECT_FALSE(shell.controller.activeTab(0));
    EXPECT_TRUE(shell.selectedSections().empty()) << "no active tab, no highlight";
}

// Space opened a section but Return did not.
TEST(AppShell, ReturnEnterAndSpaceOpenTheFocusedSection)
{
    ShellFixture shell;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int section;
        S shown;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, 4, S::calendar},
        {Qt::Key_Enter, Qt::KeypadModifier, 1, S::tasks},
        {Qt::Key_Space, Qt::NoModifier, 8, S::settings},
    };
    // The shell starts on the tasks, and each case opens a section other than the one before it,
    // so a key that does nothing fails its own case. Enter carries the keypad modifier because Qt
    // reports the keypad's key that way.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        shell.entry(c.section)->setFocus();
        QTest::keyClick(shell.entry(c.section), c.key, c.modifiers);
        settleWorkspace();
        ASSERT_TRUE(shell.controller.activeTab(0));
        EXPECT_EQ(shell.controller.activeTab(0)->section(), c.shown);
    }
}

TEST(AppShell, RebuildingTheSidebarLeavesTheWorkspaceAndItsPagesAlone)
{
    ShellFixture shell;
    DesktopWorkspaceView *view = shell.shell->workspaceView();
    auto *page = shell.find<testing::TestSectionPage>(u"test-page-1"_s);
    ASSERT_TRUE(page);
    // Text typed into the page exists only in this widget, so it would be lost if the page were
    // built anew.
    page->field->setText(u"taslak"_s);

    // Crosses both limits at once, below 1200 wide and below 760 high, so the sidebar has to
    // change its form.
    shell.resize({1100, 700});
    shell.controller.openSection(S::routines, 0, 0);
    settleWorkspace();
    EXPECT_EQ(shell.sidebar()->width(), 76);
    // Compares the pointer itself: a new page under the same name would not do.
    EXPECT_EQ(shell.find<testing::TestSectionPage>(u"test-page-1"_s), page);
    EXPECT_EQ(page->field->text(), u"taslak"_s);

    // The pages follow the switches themselves; the view stays.
    shell.features.set({.creator = false, .collaboration = false});
    settleWorkspace();
    EXPECT_FALSE(shell.entry(5));
    EXPECT_EQ(shell.shell->workspaceView(), view);
    // The entry is looked up afresh after the rebuild and must belong to the shell's window, not
    // stand as a window of its own.
    EXPECT_EQ(shell.entry(1)->parentWidget()->window(), shell.window.get());
}

TEST(AppShell, TheVersionLabelSitsSmallAndRightAlignedUnderTheWorkspace)
{
    ShellFixture shell;
    auto *label = shell.find<QLabel>(u"app-version-label"_s);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), u"v0.4.0+26"_s);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_LE(label->font().pixelSize(), 11);
    const QRect view = shell.shell->workspaceView()->geometry();
    EXPECT_GE(label->geometry().top(), view.bottom());
    // QRect::right() is the last column inside the rectangle, so a label that reaches the shell's
    // edge ends at width - 1.
    EXPECT_EQ(label->geometry().right(), shell.shell->width() - 1);
    EXPECT_EQ(label->geometry().left(), view.left()) << "it spans the content column, not the sidebar";
}

TEST(AppShell, Screenshots)
{
    // Scoped to this test, so the dark theme does not carry over into others.
    const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
    for (const auto &[name, size] : {std::pair{u"app_shell_wide"_s, QSize(1280, 800)},
                                     std::pair{u"app_shell_compact"_s, QSize(1100, 800)}}) {
        SCOPED_TRACE(name.toStdString());
        ShellFixture shell(size);
        shell.controller.openSection(S::today, 0, 0);
        shell.controller.openSection(S::focus, 0, 0);
        shell.controller.selectTab(1);
        shell.startTask(u"Haftalık raporu hazırla"_s);
        // 3909 seconds are 1 hour, 5 minutes and 9 seconds, so the picture shows a running timer
        // with hours, minutes and seconds all in use.
        shell.run(3909s);
        settleWorkspace();
        // Checks only that the picture could be saved; its content is not compared with anything
        // here.
        EXPECT_TRUE(testing::saveScreenshot(*shell.window, name));
    }
}

} // namespace
} // namespace orvel
