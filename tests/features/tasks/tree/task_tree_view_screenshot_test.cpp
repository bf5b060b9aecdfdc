/*
 * Builds one example task list and saves pictures of it in the light and dark themes, in both
 * layouts and in the middle of a drag. fillShowcase loads the harness and shows the view. The
 * tests then check the layout the window size should give and write the image. A picture shows the
 * state at the moment of the call, so timer, highlight, pending events and the held drag must be
 * in place before saveScreenshot runs.
 */
#include "task_tree_view_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel::task_tree_view_test {
namespace {

// Two categories, a routine and loose tasks: a parent with three subtasks (one done), a task
// over its estimate, a long title, a prioritised task, planned days and a routine day.
void fillShowcase(TaskTreeHarness &harness)
{
    harness.inputs.categories = {categoryOf(1, "İş"), categoryOf(2, "Ev")};
    harness.tasks = tasksFrom({
        {.id = 1, .title = "Haftalık raporu hazırla", .category = 1, .planned = true},
        {.id = 2, .title = "Verileri topla", .parent = 1, .category = 1, .completed = true},
        {.id = 3, .title = "Grafikleri çiz", .parent = 1, .category = 1},
        {.id = 4, .title = "Özeti yaz", .parent = 1, .category = 1},
        {.id = 5, .title = "Sunum provası", .category = 1, .estimatedMinutes = 10},
        {.id = 6, .title = "Müşteri toplantısının notlarını gözden geçir, ekibe gönder ve kararları takvime işle",
         .category = 1},
        {.id = 7, .title = "Bulaşık makinesini boşalt", .category = 2, .prioritized = true},
        {.id = 8, .title = "Faturaları öde", .category = 2, .planned = true},
        {.id = 9, .title = "Perdeleri yıka", .category = 2},
        {.id = 10, .title = "Sabah koşusu", .routine = 4},
        {.id = 11, .title = "Kitap oku"},
    });
    // Task 5 is estimated at 10 minutes but has 3 * 3600 = 10800 seconds on the clock, which puts
    // it far over.
    harness.inputs.timeTotals = {{5, 3 * 3600}};
    // Without this the completed task 2 would be left out of the picture.
    harness.inputs.showCompleted = true;
    harness.inputs.highlightTaskId = 8;
    // Opens the inline field for a new subtask under task 1.
    harness.context.inlineSubtaskTaskId = 1;
    harness.show();
    // Set after show(), so the view already has its rows when it is told which one is running.
    harness.view.setRunningTaskId(3);
    harness.view.setHighlightTaskId(8);
    QApplication::processEvents();
}

TEST(TaskTreeViewScreenshots, FlatAndTwoColumnLayouts)
{
    for (const bool dark : {false, true}) {
        const OrvelTheme &theme = dark ? OrvelTheme::dark() : OrvelTheme::light();
        {
            // 760 is below the 1080 needed for two columns, so this size gives the flat list
            // whatever its height.
            TaskTreeHarness flat(QSize(760, 900), theme);
            fillShowcase(flat);
            EXPECT_FALSE(flat.view.isTwoColumn());
            EXPECT_TRUE(testing::saveScreenshot(flat.view, dark ? u"task-tree-flat-dark"_s : u"task-tree-flat"_s));
        }
        {
            // 1280 / 800 = 1.6, which passes both the width and the ratio that two columns need.
            TaskTreeHarness wide(QSize(1280, 800), theme);
            fillShowcase(wide);
            EXPECT_TRUE(wide.view.isTwoColumn());
            EXPECT_TRUE(testing::saveScreenshot(wide.view, dark ? u"task-tree-two-column-dark"_s : u"task-tree-two-column"_s));
        }
    }
}

TEST(TaskTreeViewScreenshots, DuringADrag)
{
    TaskTreeHarness harness(QSize(760, 640));
    fillShowcase(harness);
    const QPoint from = harness.rect(u"task-grid-drag-9"_s).center();
    const QPoint onto = harness.rect(u"task-title-8"_s).center();
    // The centre of a default QRect is (0, 0), so a handle that was not found stops the test here
    // instead of dragging from the corner.
    ASSERT_FALSE(from.isNull());
    QTest::mousePress(harness.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(harness.viewport(), from + QPoint(0, -6));
    QTest::mouseMove(harness.viewport(), onto);
    QTest::qWait(200); // the outline fades in
    // Saved while the button is still down, since the release below ends the drag.
    EXPECT_TRUE(testing::saveScreenshot(harness.view, u"task-tree-drag"_s));
    QTest::mouseRelease(harness.viewport(), Qt::LeftButton, {}, onto);
}

} // namespace
} // namespace orvel::task_tree_view_test
