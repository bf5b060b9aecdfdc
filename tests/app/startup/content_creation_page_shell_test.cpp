/*
 * Follows content ideas through the running window: they are stored through the creator commands,
 * listed on the page the sidebar opens, and reached again from the today page or by a click on
 * their tile. The list is read through its item model, where a highlight role tells which tile is
 * marked. Both tests wait for the creator feature to be on before they use the sidebar, and poll
 * after a click until the expected widget or marks are there.
 */
#include "app/startup/desktop_workspace_pages.h"
#include "app/startup/started_program.h"
#include "application/creator/creator_commands.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "features/creator/ideas/creator_idea_tile_list.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/shell/shell_providers.h"
#include "ui/widgets/widget_screenshot.h"

#include <QAbstractItemView>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_page_shell_test {

// The marks of the visible regular idea list, one per row ("" for an unmarked tile).
QStringList highlightMarks(QWidget &window)
{
    // With two listed ideas and the second one marked, the result would be an empty string
    // followed by that idea's mark, so both the size and the order of the list can be checked.
    QStringList marks;
    for (auto *view : window.findChildren<QAbstractItemView *>(u"creator-idea-group-regular-none-tiles"_s)) {
        // Lists of the same object name may exist while hidden; counting them would add rows that
        // are not on screen.
        if (!view->isVisible())
            continue;
        // A row without a mark may answer with an invalid variant, which toString turns into an
        // empty string, so it still takes its place in the result.
        for (int row = 0; row < view->model()->rowCount(); ++row)
            marks << view->model()->index(row, 0).data(CreatorIdeaTileModel::highlightRole).toString();
    }
    return marks;
}

// "İçerik Üretimi" is in the sidebar while the creator feature is on and opens the content
// creation page; an idea of the today page opens there, marked; with the feature off the entry
// goes.
TEST(ContentCreationPageShell, TheSidebarOpensThePageAndTodaysIdeasOpenThere)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    const ProviderContainer &container = shell.container();
    // The creator feature may not be on right after opening, and the sidebar entry clicked below
    // depends on it.
    ASSERT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    EXPECT_TRUE(desktopWorkspacePages(container).isOffered(WorkspaceSection::contentProduction, {.creator = true}));
    EXPECT_FALSE(desktopWorkspacePages(container).isOffered(WorkspaceSection::contentProduction, {.creator = false}));

    const auto commands = container.read(creatorCommandsProvider);
    commands->createIdea(CreatorContentIdea({.title = u"Eski fikir"_s, .createdAt = Instant::now().addSeconds(-60)}));
    // This idea is planned 86400 seconds, one day, ahead, which puts it among the upcoming ideas
    // of the today page. The other idea has no planned date. The id is kept to find its title
    // there and its mark later.
    const qint64 soon = *commands
                             ->createIdea(CreatorContentIdea({.title = u"Yarınki çekim"_s,
                                                              .status = CreatorContentStatus::planned,
                                                              .plannedDate = Instant::now().addSeconds(86400),
                                                              .createdAt = Instant::now()}))
                             .value()
                             .id();
    window->resize(1400, 900);

    QWidget *entry = testing::visibleChild(*window, u"app-sidebar-section-6"_s);
    ASSERT_TRUE(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    // The size counts rows whether marked or not, so two means that both ideas are listed.
    ASSERT_TRUE(testing::waitUntil([&] { return highlightMarks(*window).size() == 2; }))
        << "the page lists both ideas";
    EXPECT_TRUE(testing::visibleChild(*window, u"content-creation-page"_s));
    EXPECT_EQ(highlightMarks(*window), (QStringList{QString(), QString()})) << "nothing is marked from the sidebar";
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"content-creation-page-shell"_s));

    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-3"_s), Qt::LeftButton);
    QWidget *title = nullptr;
    // The title exists once the today page has listed its upcoming ideas; the pointer is taken
    // from the poll that found it.
    ASSERT_TRUE(testing::waitUntil([&] {
        title = testing::visibleChild(*window, u"today-upcoming-idea-title-%1"_s.arg(soon));
        return title != nullptr;
    }));
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    EXPECT_TRUE(testing::waitUntil([&] {
        // The mark must be on row 0, so the planned idea has to be listed before the one created
        // 60 seconds earlier. Comparing the whole list also proves that the other idea stays
        // unmarked.
        return highlightMarks(*window) == QStringList{u"calendar-highlight-idea-%1"_s.arg(soon), QString()};
    })) << "the idea opens in İçerik Üretimi, marked";

    // The switch is turned off in the running program, so the sidebar has to drop its entry
    // without being opened again.
    container.controller(creatorFeatureProvider)->setEnabled(false);
    EXPECT_TRUE(testing::waitUntil([&] { return !testing::visibleChild(*window, u"app-sidebar-section-6"_s); }));
}

// A tap on an idea opens its detail page in a workspace tab of its own, with the idea's blocks
// in the first column of its document workspace.
TEST(ContentCreationPageShell, AnIdeaOpensItsDetailPage)
{
    testing::StartedShell shell;
    QWidget *window = shell.open();
    ASSERT_TRUE(window);
    const ProviderContainer &container = shell.container();
    ASSERT_TRUE(testing::waitUntil([&] { return container.read(creatorFeatureProvider); }));
    const auto commands = container.read(creatorCommandsProvider);
    const qint64 id =
        *commands->createIdea(CreatorContentIdea({.title = u"Belgeli fikir"_s, .createdAt = Instant::now()})).value().id();
    // The paragraph block belongs to the idea through its id; it is the one block the document
    // must show below.
    ASSERT_TRUE(commands
                    ->createIdeaTask(CreatorIdeaTask({.ideaId = id,
                                                      .title = u"İlk paragraf"_s,
                                                      .createdAt = Instant::now(),
                                                      .blockType = CreatorIdeaBlockType::paragraph}))
                    .isSuccess());
    window->resize(1400, 900);
    QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-6"_s), Qt::LeftButton);
    FittedListView *tiles = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // The cast gives access to the row rectangles of the list. It yields null both for a
        // missing widget and for one of another type, and the condition then goes on polling.
        tiles = dynamic_cast<FittedListView *>(testing::visibleChild(*window, u"creator-idea-group-regular-none-tiles"_s));
        return tiles && tiles->model()->rowCount() == 1;
    }));
    // The click goes to the viewport, since item views take mouse input and measure their rows
    // there. The point is 60 pixels right of and 12 below the first tile's corner, not its centre.
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->rowRect(0).topLeft() + QPoint(60, 12));

    CreatorDocumentWorkspace *workspace = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        workspace = dynamic_cast<CreatorDocumentWorkspace *>(testing::visibleChild(*window, u"creator-document-workspace"_s));
        // The workspace can be visible before its first pane has an editor, so both are waited for
        // before the document is read.
        return workspace && workspace->paneEditor(0);
    }));
    ASSERT_TRUE(testing::visibleChild(*window, u"creator-idea-detail-page"_s));
    ASSERT_TRUE(workspace->document());
    ASSERT_EQ(workspace->document()->tasks().size(), 1);
    EXPECT_EQ(workspace->document()->tasks().front().title(), u"İlk paragraf"_s);
    // The content page must be out of sight, which shows that the detail page replaced it in the
    // tab.
    EXPECT_FALSE(testing::visibleChild(*window, u"content-creation-page"_s)) << "the page took the tab";
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*window, u"creator-document-workspace-shell"_s));
}

} // namespace orvel::content_creation_page_shell_test
