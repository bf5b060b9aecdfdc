#include "ui/workspace/workspace_view_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using S = WorkspaceSection;

using testing::TestSectionPage;
using testing::WorkspaceFixture;
using testing::settleWorkspace;

TEST(DesktopWorkspacePage, ShowsItsSectionAtTheStoredLocationAndRebuildsOnlyForItsOwnChanges)
{
    WorkspaceFixture workspace({1000, 700}, {S::tasks, S::routines});
    TestSectionPage *first = workspace.pageOf(1);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->location);

    const DesktopWorkspaceScope &scope = workspace.scopeView->scope();
    workspace.routes.navigateTo(scope, {.section = S::tasks, .taskId = 7});
    settleWorkspace();
    TestSectionPage *highlighted = workspace.pageOf(1);
    ASSERT_TRUE(highlighted && highlighted->location);
    EXPECT_EQ(highlighted->location->taskId, 7);
    EXPECT_TRUE(highlighted->isVisible());

    // Another section's location leaves this page as it is; the tab it opens gets its own.
    highlighted->field->setText(u"rapor"_s);
    workspace.routes.navigateTo(scope, {.section = S::routines, .routineId = 3});
    settleWorkspace();
    ASSERT_EQ(workspace.pageOf(1), highlighted);
    EXPECT_EQ(highlighted->field->text(), u"rapor"_s);
    ASSERT_TRUE(workspace.pageOf(2) && workspace.pageOf(2)->location);
    EXPECT_EQ(workspace.pageOf(2)->location->routineId, 3);

    // Storing the same location again is no change.
    workspace.routes.navigateTo(scope, {.section = S::tasks, .taskId = 7});
    settleWorkspace();
    EXPECT_EQ(workspace.pageOf(1), highlighted);
}

TEST(DesktopWorkspacePage, ACollaborationsTabFollowsItsSwitchesAndASectionWithoutAPageShowsNothing)
{
    WorkspaceFixture workspace({1000, 700}, {S::tasks, S::collaborations}, {.creator = true, .collaboration = true});
    workspace.controller.openSection(S::collaborations, 0, 0);
    workspace.controller.openSection(S::today, 0, 0); // no page for "Bugün"
    settleWorkspace();
    EXPECT_TRUE(workspace.pageOf(2));

    workspace.features.set({.creator = true, .collaboration = false});
    settleWorkspace();
    EXPECT_FALSE(workspace.pageOf(2));
    workspace.controller.selectTab(2);
    settleWorkspace();
    auto *placeholder = workspace.shown<QLabel>(u"workspace-section-disabled"_s);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->text(), u"Bu bölüm Ayarlar’dan kapatıldı."_s);

    workspace.features.set({.creator = true, .collaboration = true});
    settleWorkspace();
    EXPECT_FALSE(workspace.find(u"workspace-section-disabled"_s));
    EXPECT_TRUE(workspace.pageOf(2) && workspace.pageOf(2)->isVisible());

    workspace.controller.selectTab(3);
    settleWorkspace();
    auto *page = workspace.find<DesktopWorkspacePage>(u"workspace-page-3"_s);
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_FALSE(page->content());
}

TEST(DesktopWorkspacePage, ADetailPageOpensInTheCallersTabOnceUntilItCloses)
{
    WorkspaceFixture workspace({1200, 700}, {S::tasks, S::routines, S::today});
    workspace.controller.openSection(S::routines, 1, 0); // pane 1 has the focus
    settleWorkspace();
    TestSectionPage *tasks = workspace.pageOf(1);

    // From a page in pane 0, which is not focused: the detail opens in that page's tab.
    QTest::mouseClick(tasks->openDetail, Qt::LeftButton);
    settleWorkspace();
    EXPECT_TRUE(workspace.view->navigatorOf(1)->canPop());
    EXPECT_FALSE(workspace.view->navigatorOf(2)->canPop());
    EXPECT_TRUE(workspace.pane(0)->isAncestorOf(workspace.shown(u"test-detail-1"_s)));

    // The same key again selects that tab instead of pushing a second page.
    workspace.controller.selectTab(2);
    openWorkspacePage(
        workspace.pageOf(2), [] { return new QLabel(u"ikinci"_s); }, u"test-detail:1"_s);
    settleWorkspace();
    EXPECT_EQ(workspace.layout().focusedPane(), 0);
    EXPECT_EQ(workspace.view->navigatorOf(1)->count(), 2);
    EXPECT_EQ(workspace.view->navigatorOf(2)->count(), 1);

    // Once closed, the key opens a page again.
    ASSERT_TRUE(workspace.view->navigatorOf(1)->maybePop());
    settleWorkspace();
    EXPECT_EQ(*tasks->detailsFinished, 1);
    QTest::mouseClick(tasks->openDetail, Qt::LeftButton);
    settleWorkspace();
    EXPECT_EQ(workspace.view->navigatorOf(1)->count(), 2);

    // A caller outside every tab (the window's chrome) opens in the active tab of the focused pane.
    auto *chrome = new QWidget(workspace.scopeView);
    workspace.controller.focusPane(0, 1);
    openWorkspacePage(
        chrome, [] { return new QLabel(u"kayıtlar"_s); }, u"timer-history"_s);
    settleWorkspace();
    EXPECT_EQ(workspace.view->navigatorOf(2)->count(), 2);

    // A closed tab's page no longer counts: the key opens again in the requesting tab.
    const auto finished = tasks->detailsFinished;
    workspace.controller.removeTab(1);
    settleWorkspace();
    EXPECT_EQ(*finished, 2); // the page left with its tab
    workspace.controller.openSection(S::today, 0, 0);
    settleWorkspace();
    openWorkspacePage(
        workspace.pageOf(3), [] { return new QLabel(u"yeniden"_s); }, u"test-detail:1"_s);
    settleWorkspace();
    EXPECT_EQ(workspace.view->navigatorOf(3)->count(), 2);
}

TEST(DesktopWorkspacePage, APageThatRefusesToCloseStaysOnItsStack)
{
    class RefusingPage : public QLabel {
    public:
        RefusingPage() : QLabel(u"Kaydedilmemiş"_s) {}
        bool mayClose = false;

    protected:
        void closeEvent(QCloseEvent *event) override { event->setAccepted(mayClose); }
    };
    WorkspaceFixture workspace({1000, 700}, {S::tasks});
    QPointer<RefusingPage> refusing;
    openWorkspacePage(workspace.pageOf(1), [&] { return refusing = new RefusingPage; }, u"note:a"_s);
    settleWorkspace();
    ASSERT_TRUE(refusing);
    auto *back = workspace.find<QToolButton>(u"workspace-back-0"_s);
    EXPECT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    settleWorkspace();
    EXPECT_TRUE(refusing->isVisible());
    refusing->mayClose = true;
    QTest::mouseClick(back, Qt::LeftButton);
    settleWorkspace();
    EXPECT_FALSE(refusing);
    EXPECT_TRUE(workspace.pageOf(1)->isVisible());
    EXPECT_FALSE(back->isEnabled());
}

} // namespace
} // namespace orvel
