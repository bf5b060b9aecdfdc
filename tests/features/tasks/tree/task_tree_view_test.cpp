/*
 * Drives a whole task list by mouse, keyboard and accessibility calls, and checks what it shows
 * and which actions it asks for. The usual path is to fill the harness's tasks, inputs and
 * context, call show(), find a control by a key such as task-edit-2, act on it and compare
 * harness.calls with texts like "edit 2". Reload tests change the same harness, call show() again
 * and watch the model's signals, its facts and the row heights. Calls pile up until cleared, so a
 * step that compares the whole list must start from an empty one. Rounding, wrapping and character
 * widths are checked directly, without a list.
 */
#include "task_tree_view_fixture.h"

#include "accessible_handles.h"

#include "ui/widgets/snack_bar_overlay.h"
#include "domain/services/overtime_penalty.h"
#include "features/shared/planner/overtime_warning.h"
#include "features/tasks/tree/row/task_row_facts.h"
#include "features/tasks/tree/row/task_row_measures.h"
#include "features/tasks/tree/task_tree_delegate.h"
#include "features/tasks/tree/task_tree_list_view.h"
#include "features/tasks/tree/task_tree_model.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel::task_tree_view_test {
namespace {

// Joins a prefix and a decimal id into the name of one part of a row: "task-edit-" and 2 give
// "task-edit-2", which the harness's rect, click and toolTip look up.
QString key(const char *prefix, qint64 id) { return QString::fromUtf8(prefix) + QString::number(id); }

// Press on `from`, move the pressed pointer a little and then onto `to`, release there.
void dragBetween(QWidget *viewport, QPoint from, QPoint to)
{
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A 4 pixel step comes before the jump, so the view sees the pressed pointer leave its
    // starting point before it reaches the target.
    QTest::mouseMove(viewport, from + QPoint(0, 4));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // Lets events posted during the drag run, so the caller can compare the recorded calls
    // straight away.
    QApplication::processEvents();
}

// Clicks nine parts on two rows. Comparing the whole list of calls, not just looking for the
// expected one, also catches a click that triggers a second action or reaches the neighbouring
// row.
TEST(TaskTreeView, EveryControlCallsItsActionWithItsOwnRow)
{
    TaskTreeHarness harness;
    harness.tasks = tasksFrom({{.id = 1, .title = "Birinci"}, {.id = 2, .title = "İkinci"}});
    harness.show();
    const struct {
        const char *prefix;
        const char *action;
    } cases[] = {
        {"task-checkbox-", "toggle"}, {"task-prioritize-", "prioritize"}, {"task-edit-", "edit"},
        {"task-subtask-", "subtask"}, {"task-defer-", "defer"},           {"task-timer-", "timer"},
        {"task-delete-", "remove"},   {"task-title-", "open"},            {"task-created-", "open"},
    };
    for (const qint64 id : {1, 2})
        for (const auto &c : cases) {
            SCOPED_TRACE(key(c.prefix, id).toStdString());
            // The comparison below is with a list of exactly one call, so what the previous click
            // recorded has to go first.
            harness.calls.clear();
            harness.click(key(c.prefix, id));
            EXPECT_EQ(harness.calls, std::vector<QString>{QString::fromUtf8(c.action) + u' ' + QString::number(id)});
        }

    harness.calls.clear();
    harness.click(u"task-grid-drag-2"_s); // focuses the handle, does nothing else
    EXPECT_TRUE(harness.calls.empty());

    // A right click opens the menu where it happened; a press and a release on two parts is no click.
    const QPoint title = harness.rect(u"task-title-2"_s).center();
    harness.click(u"task-title-2"_s, Qt::RightButton);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"menu 2"_s});
    // The view reports the menu position in screen coordinates, while rect() works in the
    // viewport's, hence the mapping.
    EXPECT_EQ(harness.contextMenuPositions, std::vector<QPoint>{harness.viewport()->mapToGlobal(title)});
    harness.calls.clear();
    // Pressed on the check box and released on the edit button of the same row: neither "toggle 1"
    // nor "edit 1" may follow.
    QTest::mousePress(harness.viewport(), Qt::LeftButton, {}, harness.rect(u"task-checkbox-1"_s).center());
    QTest::mouseRelease(harness.viewport(), Qt::LeftButton, {}, harness.rect(u"task-edit-1"_s).center());
    EXPECT_TRUE(harness.calls.empty());
}

// Handles show and deferring works only when the order is manual and the search is blank. A search
// of two spaces counts as blank.
TEST(TaskTreeView, HandlesAndDeferFollowTheOrderingAndRoutineRowsKeepOnlyTheirOwnButtons)
{
    const struct {
        TaskSortMode mode;
        const char *search;
        bool manual;
    } cases[] = {
        {TaskSortMode::manual, "", true},
        {TaskSortMode::manual, "  ", true},
        {TaskSortMode::plannedDate, "", false},
        {TaskSortMode::createdAt, "", false},
        {TaskSortMode::manual, "görev", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " «" << c.search << "»");
        TaskTreeHarness harness;
        // Two plain tasks and two of one routine, because a row without a sibling gets no handle
        // anyway. With a pair of each, a handle missing on row 3 must come from its being a
        // routine row. Each title contains "görev", so the search case filters none of them out.
        harness.tasks = tasksFrom({{.id = 1, .title = "Ana görev"},
                                          {.id = 2, .title = "Arka görev"},
                                          {.id = 3, .title = "Rutin görev", .routine = 7},
                                          {.id = 4, .title = "Öbür rutin görev", .routine = 7}});
        harness.inputs.sortMode = c.mode;
        harness.inputs.searchText = QString::fromUtf8(c.search);
        harness.show();
        for (const qint64 id : {1, 2})
            EXPECT_EQ(!harness.rect(key("task-grid-drag-", id)).isEmpty(), c.manual) << id;
        // The defer button is clicked in every case. Outside manual order it must still be there
        // with its tooltip, but clicking it records nothing.
        harness.click(u"task-defer-1"_s);
        EXPECT_EQ(harness.calls, c.manual ? std::vector<QString>{u"defer 1"_s} : std::vector<QString>{});
        EXPECT_EQ(harness.toolTip(u"task-defer-1"_s), u"Görevi sona ertele"_s);
        for (const char *absent : {"task-grid-drag-", "task-prioritize-", "task-subtask-", "task-defer-"})
            EXPECT_TRUE(harness.rect(key(absent, 3)).isEmpty()) << absent;
        // The routine row still has its check box, edit, timer and delete parts, whatever the
        // ordering.
        for (const char *present : {"task-checkbox-", "task-edit-", "task-timer-", "task-delete-"})
            EXPECT_FALSE(harness.rect(key(present, 3)).isEmpty()) << present;
    }
}

TEST(TaskTreeView, TwoColumnsFromTenEightyWideAndARatioOfOnePointThreeFive)
{
    // The first three sizes sit on the limits. 1080 / 800 is exactly 1.35 and counts as two
    // columns. 1079 is one pixel too narrow, and 1080 / 801 is about 1.348, just under the ratio
    // although the width is enough.
    const struct {
        QSize size;
        bool twoColumn;
    } cases[] = {
        {{1080, 800}, true},
        {{1079, 800}, false},
        {{1080, 801}, false},
        {{1400, 900}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width() << "x" << c.size.height());
        TaskTreeHarness harness(c.size);
        harness.tasks = tasksFrom({{.id = 1, .title = "Sol"}, {.id = 2, .title = "Sağ"}, {.id = 3, .title = "Alt"}});
        harness.show();
        EXPECT_EQ(harness.view.isTwoColumn(), c.twoColumn);
        // The list's object name changes with the layout, so code that looks it up by name has to
        // know which layout is on.
        EXPECT_EQ(harness.view.itemView()->objectName(),
                  c.twoColumn ? u"desktop-task-two-column-list"_s : u"desktop-task-flat-list"_s);
        const QRect first = harness.rect(u"task-checkbox-1"_s);
        const QRect second = harness.rect(u"task-checkbox-2"_s);
        if (c.twoColumn) {
            // Three leaves in two lanes: 1 beside 2, then 3; a row answers to its first task.
            EXPECT_EQ(harness.rowKeys(), (std::vector<QString>{u"desktop-task-section-synthetic-Kategorisiz"_s,
                                                                u"task-tree-1"_s, u"task-tree-3"_s}));
            EXPECT_EQ(first.top(), second.top());
            // The second task's check box begins to the right of the first one's delete button, so
            // the two lanes do not overlap.
            EXPECT_GT(second.left(), harness.rect(u"task-delete-1"_s).right());
        } else {
            // One section header and a row for each of the three tasks.
            EXPECT_EQ(harness.rowKeys().size(), 4u);
            EXPECT_GT(second.top(), first.bottom());
        }
    }
}

// The position is remembered as the key of the row at the top, because a pixel offset means
// something else once two tasks share a row.
TEST(TaskTreeView, TheLayoutFollowsResizesAndKeepsTheTopRowInView)
{
    TaskTreeHarness harness(QSize(900, 600));
    // Sixty rows are far more than 600 pixels can hold, so there is room to scroll to 1500.
    for (qint64 id = 1; id <= 60; ++id)
        harness.tasks.push_back(taskFrom({.id = id, .title = "Görev"}));
    harness.show();
    QScrollBar *scroll = harness.view.itemView()->verticalScrollBar();
    scroll->setValue(1500);
    // The row under the point (1, 1) is the topmost one in view, and its key names it across both
    // layouts.
    const QString top = harness.view.itemView()->indexAt(QPoint(1, 1)).data(TaskTreeView::keyRole).toString();
    harness.show(); // the same rows again
    // Showing unchanged rows again must not move the scroll bar by even a pixel.
    EXPECT_EQ(scroll->value(), 1500);
    harness.view.resize(1280, 800);
    QApplication::processEvents();
    EXPECT_TRUE(harness.view.isTwoColumn());
    EXPECT_FALSE(harness.rect(top).isEmpty()) << top.toStdString();
    // 900 / 600 = 1.5 passes the ratio, but the width is under 1080, so the list goes back to one
    // column.
    harness.view.resize(900, 600);
    QApplication::processEvents();
    EXPECT_FALSE(harness.view.isTwoColumn());
    EXPECT_FALSE(harness.rect(top).isEmpty()) << top.toStdString();
}

// showCompleted is left as it is, so the completed task 2 has no row, yet it still counts towards
// its parent's progress.
TEST(TaskTreeView, ToolTipsExplainTheButtonsAndTheSubtaskProgress)
{
    TaskTreeHarness harness;
    harness.inputs.categories = {categoryOf(1, "İş")};
    // 1 has four descendants, one of them completed; 6 has one open child.
    harness.tasks = tasksFrom({{.id = 1, .title = "Rapor", .category = 1},
                                      {.id = 2, .title = "Veri", .parent = 1, .completed = true},
                                      {.id = 3, .title = "Grafik", .parent = 1},
                                      {.id = 4, .title = "Çizgi", .parent = 3},
                                      {.id = 5, .title = "Pasta", .parent = 3},
                                      {.id = 6, .title = "Sunum", .prioritized = true},
                                      {.id = 7, .title = "Slayt", .parent = 6}});
    harness.show();
    // Progress counts descendants at every depth: one of 2, 3, 4 and 5 is done, so 25%. Counting
    // direct children alone would give one of two, 50%.
    EXPECT_EQ(harness.toolTip(u"task-subtask-progress-1"_s), u"25% alt görev tamamlandı"_s);
    EXPECT_EQ(harness.toolTip(u"task-subtask-progress-6"_s), u"0% alt görev tamamlandı"_s);
    EXPECT_TRUE(harness.rect(u"task-subtask-progress-7"_s).isEmpty()) << "no shown child, no bar";
    EXPECT_TRUE(harness.rect(u"task-checkbox-2"_s).isEmpty()) << "completed tasks are hidden";
    EXPECT_EQ(harness.toolTip(u"task-prioritize-1"_s), u"Önceliklendir"_s);
    EXPECT_EQ(harness.toolTip(u"task-prioritize-6"_s), u"Önceliği kaldır"_s);
    EXPECT_EQ(harness.toolTip(u"task-edit-1"_s), u"Görevi düzenle"_s);
    EXPECT_EQ(harness.toolTip(u"task-subtask-1"_s), u"Alt görev ekle"_s);
    EXPECT_EQ(harness.toolTip(u"task-delete-1"_s), u"Görevi çöp kutusuna taşı"_s);
    EXPECT_EQ(harness.toolTip(u"task-category-1"_s), u"Kategori veya platform seç"_s);
    EXPECT_EQ(harness.toolTip(u"task-timer-1"_s), u"Bu görev için kronometreyi başlat"_s);
    // The timer button's text follows the running task without a new build, and on the rows of
    // other tasks it stays the same.
    harness.view.setRunningTaskId(1);
    EXPECT_EQ(harness.toolTip(u"task-timer-1"_s), u"Kronometreyi durdur"_s);
    EXPECT_EQ(harness.toolTip(u"task-timer-3"_s), u"Bu görev için kronometreyi başlat"_s);
}

TEST(TaskTreeView, SubtaskProgressIsRoundedHalfAwayFromZero)
{
    const struct {
        // 0.125 is the telling case: 12.5 goes up to 13, where rounding half to even would give
        // 12. 0.994 becomes 99.4 and stays at 99%, so nearly finished work is not shown as
        // complete. Both halves are exact in binary, so no representation error blurs the result.
        double progress;
        const char *text;
    } cases[] = {{0, "0%"}, {0.125, "13%"}, {0.375, "38%"}, {0.25, "25%"}, {1, "100%"}, {0.994, "99%"}};
    for (const auto &c : cases)
        EXPECT_EQ(taskSubtaskProgressToolTip(c.progress), QString::fromUtf8(c.text) + u" alt görev tamamlandı"_s)
            << c.progress;
}

TEST(TaskTreeView, ARootTakesItsCategorysHigherWarningAndASubtaskDoesNot)
{
    // Task 1 has no overtime of its own and shows the category's 60. Task 2 has the same category
    // but is a subtask, so it shows no badge. Task 3 has its own score to weigh against the 60.
    TaskTreeHarness harness;
    harness.inputs.categories = {categoryOf(1, "İş")};
    harness.tasks = tasksFrom({{.id = 1, .title = "Kök", .category = 1},
                                      {.id = 2, .title = "Alt", .parent = 1, .category = 1},
                                      {.id = 3, .title = "Uzun süren", .category = 1, .estimatedMinutes = 10}});
    harness.inputs.timeTotals = {{3, 2 * 3600}};
    harness.context.categoryOvertimeSignals = {{1, OvertimeSignal(60)}};
    harness.show();
    EXPECT_EQ(harness.toolTip(u"task-overtime-1"_s), overtime::badgeToolTip(60));
    EXPECT_TRUE(harness.rect(u"task-overtime-2"_s).isEmpty());
    // Its own score is higher than the category's, so it keeps it.
    const int own = OvertimePenalty::forTask(10, 1, 2 * 3600).score();
    // Checks the premise of the next line. If the scoring changed so that this task came out at 60
    // or less, the badge could no longer show that the higher of two scores wins.
    ASSERT_GT(own, 60);
    EXPECT_EQ(harness.toolTip(u"task-overtime-3"_s), overtime::badgeToolTip(own));
}

TEST(TaskTreeView, ASubtaskNamesItsAssignmentARootOffersTheChipAndItsMenu)
{
    // Tasks 1 and 3 are roots, one with a category and one with a platform, and 2 and 4 are their
    // subtasks with the same assignment. Task 5 has neither, so there is nothing to name in its
    // row.
    TaskTreeHarness harness;
    harness.inputs.categories = {categoryOf(1, "İş"), categoryOf(2, "Ev")};
    harness.context.platforms = {CreatorPlatform(CreatorPlatformFields{.id = 9, .name = u"YouTube"_s})};
    harness.context.platformNames = {{9, u"YouTube"_s}};
    harness.tasks = tasksFrom({{.id = 1, .title = "Kök", .category = 1},
                                      {.id = 2, .title = "Alt", .parent = 1, .category = 1},
                                      {.id = 3, .title = "Video", .platform = 9},
                                      {.id = 4, .title = "Kurgu", .parent = 3, .platform = 9},
                                      {.id = 5, .title = "Sade alt", .parent = 3}});
    harness.show();
    for (const qint64 root : {1, 3}) {
        EXPECT_FALSE(harness.rect(key("task-category-", root)).isEmpty()) << root;
        EXPECT_TRUE(harness.rect(key("task-assignment-name-", root)).isEmpty()) << root;
    }
    for (const qint64 subtask : {2, 4}) {
        EXPECT_TRUE(harness.rect(key("task-category-", subtask)).isEmpty()) << subtask;
        EXPECT_FALSE(harness.rect(key("task-assignment-name-", subtask)).isEmpty()) << subtask;
    }
    EXPECT_TRUE(harness.rect(u"task-assignment-name-5"_s).isEmpty()) << "neither category nor platform";

    // The menu opens as a top-level window that carries the same name as the chip, so it is
    // searched for among the application's windows and not inside the view.
    harness.click(u"task-category-1"_s);
    QMenu *menu = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"task-category-1"_s && widget->isVisible())
            menu = qobject_cast<QMenu *>(widget);
    ASSERT_TRUE(menu);
    std::vector<QString> values;
    QAction *home = nullptr;
    for (QAction *action : menu->actions()) {
        // Separators carry no value and would put empty texts into the list compared below.
        if (action->isSeparator())
            continue;
        values.push_back(action->data().toString());
        if (action->data() == u"category:2"_s)
            home = action;
    }
    // The headings are actions too, with "header:" values, so code that handles a chosen action
    // has to tell them from real choices.
    EXPECT_EQ(values, (std::vector<QString>{u"none"_s, u"header:categories"_s, u"category:1"_s, u"category:2"_s,
                                            u"header:platforms"_s, u"platform:9"_s}));
    ASSERT_TRUE(home);
    // Triggers the action directly. The recorded call joins the root's id and the action's value:
    // "assign 1 category:2".
    home->trigger();
    EXPECT_EQ(harness.calls, std::vector<QString>{u"assign 1 category:2"_s});
}

// Changing the running task must repaint the rows concerned and no others, and must not reset the
// model, in either layout.
TEST(TaskTreeView, TheRunningTimerTellsOnlyTheRowsThatShowIt)
{
    for (const QSize size : {QSize(900, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        TaskTreeHarness harness(size);
        for (qint64 id = 1; id <= 6; ++id)
            harness.tasks.push_back(taskFrom({.id = id, .title = "Görev"}));
        harness.show();
        QAbstractItemModel *model = harness.view.itemView()->model();
        // Watching begins after show(), so the signals of the first build are not counted.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        // Finds the row through the timer button's place on screen. Ids cannot stand in for rows,
        // since in two columns tasks 1 and 2 share one.
        const auto rowOf = [&](qint64 id) {
            const QPoint at = harness.rect(key("task-timer-", id)).center();
            return harness.view.itemView()->indexAt(at).row();
        };
        // Reads the first row of each signal's range and then empties the spy, so every call
        // reports the changes since the one before. It returns a set, so a row told twice counts
        // once.
        const auto changedRows = [&] {
            std::set<int> rows;
            for (const QList<QVariant> &signal : changed)
                rows.insert(signal.at(0).toModelIndex().row());
            changed.clear();
            return rows;
        };
        harness.view.setRunningTaskId(2);
        EXPECT_EQ(changedRows(), std::set<int>{rowOf(2)});
        harness.view.setRunningTaskId(5);
        // Both the row that stops and the row that starts are told. Missing the first would leave
        // the old row looking as if its timer still ran. In two columns 2 and 5 are in different
        // rows, so two rows are expected there as well.
        EXPECT_EQ(changedRows(), (std::set<int>{rowOf(2), rowOf(5)}));
        harness.view.setRunningTaskId(5);
        // Naming the task that is already running sends no signal.
        EXPECT_TRUE(changedRows().empty());
        harness.view.setRunningTaskId(std::nullopt);
        // With nothing running, the row that has just stopped is the one to repaint.
        EXPECT_EQ(changedRows(), std::set<int>{rowOf(5)});
        EXPECT_EQ(reset.count(), 0);
    }
}

// A reload with the same rows in the same order sends dataChanged. A reset is kept for a changed
// structure.
TEST(TaskTreeView, AReloadThatKeepsTheRowsChangesThemInPlace)
{
    for (const QSize size : {QSize(900, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        TaskTreeHarness harness(size);
        harness.tasks =
            tasksFrom({{.id = 1, .title = "Ana"}, {.id = 2, .title = "Alt", .parent = 1}, {.id = 3, .title = "Kısa"}});
        harness.inputs.showCompleted = true;
        harness.show();
        // The cast gives access to locate and facts, which QAbstractItemModel does not have.
        auto *model = static_cast<TaskTreeModel *>(harness.view.itemView()->model());
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // The height the list gives the row of 3.
        const auto rowHeightOf3 = [&] {
            return harness.view.itemView()->visualRect(model->index(model->locate(3)->first)).height();
        };
        // Measured before the reload, as the baseline that the wrapped title's height is compared
        // with.
        const int shortHeight = rowHeightOf3();

        // Reloaded: 2 completed, 3 renamed to a title that takes several lines of the flat list.
        harness.tasks[1] = harness.tasks[1].copyWith({.status = TaskStatus::completed});
        harness.tasks[2] = harness.tasks[2].copyWith({.title = u"Çok uzun bir başlık "_s.repeated(12)});
        // The ids and their order have not changed, so the model must keep its rows even though a
        // status and a title differ.
        harness.show();
        EXPECT_EQ(reset.count(), 0);
        EXPECT_GE(changed.count(), 1);
        const auto place = model->locate(2);
        ASSERT_TRUE(place);
        const TaskRowFacts &facts = model->facts(place->first, place->second);
        // Compares addresses, not contents: the facts must point into the new build's task list. A
        // pointer kept from the previous build would refer to a list that may already be gone.
        EXPECT_EQ(facts.task, &harness.build->shape->tasks()[1]) << "the row shows the reloaded task";
        EXPECT_TRUE(facts.isCompleted());
        const int height = rowHeightOf3();
        // The repeated title wraps in the flat list and makes the row grow. In two columns the
        // height has to stay the same, which shows that the layout mode enters the measurement.
        if (harness.view.isTwoColumn())
            EXPECT_EQ(height, shortHeight) << "a dense row keeps its title on one line";
        else
            EXPECT_GT(height, shortHeight);

        // A reload that moves a row builds the rows anew.
        harness.tasks[2] = harness.tasks[2].copyWith({.sortOrder = 0.5});
        harness.show();
        // Exactly one reset since the spy was set up, so the reload in place before it added none.
        EXPECT_EQ(reset.count(), 1);
        // Row 0 is the section header, so index 1 is the first task. The sort order of 0.5 has put
        // 3 ahead of 1.
        EXPECT_EQ(harness.rowKeys().at(1), u"task-tree-3"_s);
    }
}

// A reload that keeps the rows tells only those that show something else: the completed subtask
// and its parent, whose progress moved. The others keep what they worked out, over the reloaded
// list's tasks rather than the list that goes.
TEST(TaskTreeView, AReloadTellsOnlyTheRowsThatShowSomethingElse)
{
    for (const QSize size : {QSize(900, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        TaskTreeHarness harness(size);
        harness.tasks = tasksFrom({{.id = 1, .title = "Ana"},
                                   {.id = 2, .title = "Alt", .parent = 1},
                                   {.id = 3, .title = "Öteki alt", .parent = 1},
                                   {.id = 4, .title = "Kısa"},
                                   {.id = 5, .title = "Son"}});
        harness.inputs.showCompleted = true;
        harness.show();
        auto *model = static_cast<TaskTreeModel *>(harness.view.itemView()->model());
        // locate gives a pair of row and cell, the cell telling apart the tasks that share a row.
        // The reference returned belongs to the model, so it is read at once and not kept across a
        // reload.
        const auto factsOf = [&](qint64 id) -> const TaskRowFacts & {
            const auto place = model->locate(id);
            return model->facts(place->first, place->second);
        };
        // The tasks of the rows that show the tasks `ids` (two leaves may share a row).
        const auto tasksInRowsOf = [&](std::initializer_list<qint64> ids) {
            std::set<qint64> tasks;
            for (const qint64 id : ids) {
                const int row = model->locate(id)->first;
                for (int cell = 0; cell < model->entry(row).cellCount; ++cell)
                    tasks.insert(*model->cell(row, cell).task->id());
            }
            return tasks;
        };
        // None of the two subtasks is done yet. Reading the facts before the reload also makes the
        // model work them out, so a value wrongly kept would show up below.
        EXPECT_EQ(factsOf(1).progress, 0.0);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

        harness.tasks[1] = harness.tasks[1].copyWith({.status = TaskStatus::completed});
        harness.show();
        EXPECT_EQ(reset.count(), 0);
        // Walks each signal's range from its first to its last row and gathers the tasks in them,
        // so one wide signal and several narrow ones are judged alike.
        std::set<qint64> told;
        for (const QList<QVariant> &signal : changed)
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                for (int cell = 0; cell < model->entry(row).cellCount; ++cell)
                    told.insert(*model->cell(row, cell).task->id());
        // The expectation is built from rows, not from ids. If 2 shares its row with 3, then 3 is
        // repainted with it, and that is allowed.
        EXPECT_EQ(told, tasksInRowsOf({1, 2}));
        // Guards the line above: were 4 or 5 ever to share a row with 1 or 2, both sets would
        // contain them and the comparison would prove less.
        EXPECT_FALSE(told.count(4) || told.count(5));

        // The ids run from 1 to 5 in list order, so task id sits at index id - 1. Rows that were
        // not told must point into the new list as well.
        for (qint64 id = 1; id <= 5; ++id) {
            SCOPED_TRACE(id);
            EXPECT_EQ(factsOf(id).task, &harness.build->shape->tasks()[std::size_t(id - 1)]);
        }
        EXPECT_TRUE(factsOf(2).isCompleted());
        // One of two subtasks is now done, 1 / 2 = 0.5.
        EXPECT_EQ(factsOf(1).progress, 0.5);

        // The same build again, in the same context: nothing to tell.
        changed.clear();
        // Passes the same build pointer and context straight to the view. show() is not used
        // because the point is to repeat the call with nothing rebuilt.
        harness.view.setBuild(harness.build, harness.context);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(reset.count(), 0);
    }
}

// A reload that changes what rows show but no row's height repaints them without laying out
// the list again: at 100,000 tasks a layout places every row, once for each tick. A height that
// changes still does.
TEST(TaskTreeView, AReloadThatKeepsEveryHeightLaysNoRowOut)
{
    // Counts the rows the list asks the size of, as it does for every row when it lays out.
    class SizeCountingDelegate : public TaskTreeDelegate {
    public:
        using TaskTreeDelegate::TaskTreeDelegate;
        QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            ++asked;
            return TaskTreeDelegate::sizeHint(option, index);
        }
        // sizeHint is const, so the counter has to be mutable to be raised in it.
        mutable int asked = 0;
    };
    TaskTreeHarness harness(QSize(900, 700));
    for (qint64 id = 1; id <= 200; ++id)
        harness.tasks.push_back(taskFrom({.id = id, .title = "Görev"}));
    harness.inputs.showCompleted = true;
    auto *list = static_cast<TaskTreeListView *>(harness.view.itemView());
    auto *sizes = new SizeCountingDelegate(list);
    // Installed before the first show(), so the counter sees the first layout too.
    list->setItemDelegate(sizes);
    harness.show();
    auto *model = static_cast<TaskTreeModel *>(list->model());
    const auto rectOf = [&](qint64 id) { return list->visualRect(model->index(model->locate(id)->first)); };
    const QRect before = rectOf(120);
    // There are 200 tasks and a section header, so a full layout asks at least 200 sizes. This
    // also proves that the counting delegate is in use. Without that, the small count expected
    // later would mean nothing.
    ASSERT_GE(sizes->asked, 200) << "the first build lays every row out";

    sizes->asked = 0;
    // Index 9 is task 10. It lies above 120, so a change in its height would move the measured
    // row.
    harness.tasks[9] = harness.tasks[9].copyWith({.status = TaskStatus::completed});
    harness.show();
    // Paints at once rather than at some later event, so the sizes asked for by painting are part
    // of the count.
    harness.viewport()->repaint();
    EXPECT_EQ(rectOf(120), before);
    EXPECT_TRUE(model->facts(model->locate(10)->first, 0).isCompleted());
    // The paint asks the rows it shows; a layout would ask all of them.
    EXPECT_LT(sizes->asked, model->rowCount()) << "a tick lays the list out again";

    harness.tasks[9] = harness.tasks[9].copyWith({.title = u"Çok uzun bir başlık "_s.repeated(12)});
    harness.show();
    // Task 10 now takes several lines, and the rows below it must move down. Skipping the layout
    // is right only while every height stays the same.
    EXPECT_GT(rectOf(120).top(), before.top()) << "a taller row moves the rows below it";
}

// The list keeps what a row shows only for the rows it painted or pointed at, and lets them go
// as it paints on once it has kept more than a few screens of them. A row let go, a row never
// painted and a row in view all show the reloaded list's tasks, and a row's height follows its
// new title though its facts were never kept.
TEST(TaskTreeView, RowsLetGoWhileScrollingShowTheReloadedTasks)
{
    TaskTreeHarness harness(QSize(900, 600));
    // Four hundred rows make many screens, enough for the rows painted first to be let go on the
    // way down.
    for (qint64 id = 1; id <= 400; ++id)
        harness.tasks.push_back(taskFrom({.id = id, .title = "Görev"}));
    harness.inputs.showCompleted = true;
    harness.show();
    auto *model = static_cast<TaskTreeModel *>(harness.view.itemView()->model());
    QScrollBar *scroll = harness.view.itemView()->verticalScrollBar();
    const auto rectOf = [&](qint64 id) {
        return harness.view.itemView()->visualRect(model->index(model->locate(id)->first));
    };
    const int shortHeight = rectOf(50).height();
    // The first screen painted, then every screen from the row of 100 on: 13 to 99 never are.
    harness.viewport()->repaint();
    // The upper limit is one viewport beyond the maximum so that the last step reaches the end.
    // With a start of 250, a maximum of 1000 and a height of 300, the values are 250, 550, 850 and
    // 1150, and the scroll bar cuts the last to 1000. Stopping at the maximum would leave the end
    // at 850.
    for (int value = scroll->value() + rectOf(100).top(); value <= scroll->maximum() + harness.viewport()->height();
         value += harness.viewport()->height()) {
        scroll->setValue(value);
        // repaint paints immediately. With update the screens passed in this loop could be merged
        // into a single paint, and rows in between would not be kept or let go.
        harness.viewport()->repaint();
    }
    // If the end was not reached, row 400 would not be in view and the third case below would test
    // something else.
    ASSERT_EQ(scroll->value(), scroll->maximum());

    // One task for each state a row can be in when the reload comes, with the words used in
    // failure messages.
    const std::pair<qint64, const char *> reloaded[] = {{1, "let go"}, {50, "never painted"}, {400, "in view"}};
    for (const auto &[id, row] : reloaded)
        harness.tasks[std::size_t(id - 1)] = harness.tasks[std::size_t(id - 1)].copyWith(
            {.title = u"Çok uzun bir başlık "_s.repeated(12), .status = TaskStatus::completed});
    harness.show();
    for (const auto &[id, row] : reloaded) {
        SCOPED_TRACE(row);
        const auto place = model->locate(id);
        ASSERT_TRUE(place);
        const TaskRowFacts &facts = model->facts(place->first, place->second);
        // Whether its facts were dropped, never made or still held, each row must point into the
        // new build's list.
        EXPECT_EQ(facts.task, &harness.build->shape->tasks()[std::size_t(id - 1)]);
        EXPECT_TRUE(facts.isCompleted());
        // The height must follow the new title for the row that was never painted as well, so it
        // cannot depend on facts left by an earlier paint.
        EXPECT_GT(rectOf(id).height(), shortHeight);
    }
    EXPECT_FALSE(harness.rect(u"task-checkbox-400"_s).isEmpty());
}

TEST(TaskTreeView, ANewBuildIsLaidOutBeforeItIsPainted)
{
    // A paint does not lay a list out: rows left to the layout timer would show empty first.
    TaskTreeHarness harness(QSize(1280, 800));
    harness.tasks = tasksFrom({{.id = 1, .title = "Bir"}});
    harness.show();
    harness.tasks.push_back(taskFrom({.id = 2, .title = "İki"}));
    // The view gets a copy of the tasks behind a shared pointer to const, so later changes to
    // harness.tasks do not reach into this build.
    harness.inputs.tasks = std::make_shared<const std::vector<Task>>(harness.tasks);
    // Calls setBuild directly and runs no events before the check, so the layout has to be
    // finished inside that call to pass. A layout put off to a timer would fail.
    harness.view.setBuild(std::make_shared<const TaskTreeBuild>(buildTaskTree(harness.inputs)), harness.context);
    EXPECT_TRUE(static_cast<TaskTreeListView *>(harness.view.itemView())->isLaidOut());
}

// Neither 1 nor 2 is a root, so a walk that starts from tasks without a parent would miss them and
// 3, while one that follows parents blindly would not end. The count per title catches both a lost
// task and a repeated one.
TEST(TaskTreeView, AParentCycleShowsEveryTaskOnce)
{
    for (const QSize size : {QSize(900, 700), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        TaskTreeHarness harness(size);
        // 1 and 2 are each other's parent, 3 hangs below 1; 4 is a plain root.
        harness.tasks = tasksFrom({{.id = 1, .title = "Bir", .parent = 2},
                                          {.id = 2, .title = "İki", .parent = 1},
                                          {.id = 3, .title = "Üç", .parent = 1},
                                          {.id = 4, .title = "Dört"}});
        harness.show();
        std::map<QString, int> shown;
        const QAbstractItemModel *model = harness.view.itemView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            // Header rows hold no tasks, and their text would add entries to the count.
            if (model->index(row, 0).data(TaskTreeView::keyRole).toString().startsWith(u"desktop-task-section-"_s))
                continue;
            // The accessible text joins the titles in a row with a comma and a space, and in two
            // columns a row may hold two. The split works because none of these titles contains a
            // comma.
            for (const QString &title : model->index(row, 0).data(Qt::AccessibleTextRole).toString().split(u", "_s))
                ++shown[title];
        }
        EXPECT_EQ(shown, (std::map<QString, int>{{u"Bir"_s, 1}, {u"İki"_s, 1}, {u"Üç"_s, 1}, {u"Dört"_s, 1}}));
    }
}

// Two category sections of siblings, «İş» (Bir, İki, Üç) and «Ev» (Dört, Beş), after the
// section of İş's prioritised task Acil.
void showTwoSectionsOfSiblings(TaskTreeHarness &harness)
{
    harness.inputs.categories = {categoryOf(1, "İş"), categoryOf(2, "Ev")};
    harness.tasks = tasksFrom({{.id = 1, .title = "Bir", .category = 1},
                               {.id = 2, .title = "İki", .category = 1},
                               {.id = 3, .title = "Üç", .category = 1},
                               {.id = 4, .title = "Dört", .category = 2},
                               {.id = 5, .title = "Beş", .category = 2},
                               {.id = 6, .title = "Acil", .category = 1, .prioritized = true}});
    harness.show();
}

// A drop counts when it starts at a handle and ends on a sibling in the same section. The point
// hit within the target row does not matter: title and edit button both work.
TEST(TaskTreeView, DraggingAHandleDropsOnSiblingsOfTheSameSectionOnly)
{
    TaskTreeHarness harness;
    showTwoSectionsOfSiblings(harness);
    const auto centre = [&](const char *prefix, qint64 id) { return harness.rect(key(prefix, id)).center(); };
    // Section 0 holds the prioritised task, 1 is «İş», 2 is «Ev».
    dragBetween(harness.viewport(), centre("task-grid-drag-", 3), centre("task-title-", 1));
    // Reads as task@section: task 3 of section 1 was dropped on task 1 of section 1.
    EXPECT_EQ(harness.calls, std::vector<QString>{u"reorder 3@1 1@1"_s});
    harness.calls.clear();
    // Three drags that must be ignored: from «İş» to «Ev», from «Ev» to «İş», and one that starts
    // on a title. They share one check, since each should add nothing.
    dragBetween(harness.viewport(), centre("task-grid-drag-", 3), centre("task-title-", 4));
    dragBetween(harness.viewport(), centre("task-grid-drag-", 5), centre("task-created-", 2));
    dragBetween(harness.viewport(), centre("task-title-", 3), centre("task-title-", 1)); // not from the handle
    // front() would be undefined on an empty list, but the message is put together only when the
    // assertion fails, and then the list has an entry.
    EXPECT_TRUE(harness.calls.empty()) << harness.calls.front().toStdString();
    EXPECT_TRUE(harness.rect(u"task-grid-drag-6"_s).isEmpty()) << "the only prioritised root";
    dragBetween(harness.viewport(), centre("task-grid-drag-", 4), centre("task-edit-", 5));
    EXPECT_EQ(harness.calls, std::vector<QString>{u"reorder 4@2 5@2"_s});
}

TEST(TaskTreeView, ArrowKeysMoveTheRowOfAFocusedHandleAmongItsSiblings)
{
    TaskTreeHarness harness;
    harness.tasks = tasksFrom({{.id = 1, .title = "Bir"},
                                      {.id = 2, .title = "İki"},
                                      {.id = 3, .title = "Üç"},
                                      {.id = 4, .title = "Alt bir", .parent = 3},
                                      {.id = 5, .title = "Alt iki", .parent = 3}});
    harness.show();
    QWidget *list = harness.view.itemView();
    // Up on the first sibling and Down on the last do nothing. Task 3 is the last root, so Down
    // does not take it past its own subtasks. Likewise 5, the last subtask, does not leave its
    // parent. 4 moves against 5, not against a root.
    const struct {
        qint64 handle;
        Qt::Key key;
        const char *call; // null: nothing
    } cases[] = {
        {2, Qt::Key_Up, "reorder 2@0 1@0"},   {2, Qt::Key_Down, "reorder 2@0 3@0"}, {1, Qt::Key_Up, nullptr},
        {3, Qt::Key_Down, nullptr},           {4, Qt::Key_Down, "reorder 4@0 5@0"}, {5, Qt::Key_Down, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.handle << (c.key == Qt::Key_Up ? " up" : " down"));
        // Clicking the handle gives it the focus. The calls are cleared afterwards, so just the
        // key press is measured.
        harness.click(key("task-grid-drag-", c.handle));
        harness.calls.clear();
        QTest::keyClick(list, c.key);
        EXPECT_EQ(harness.calls, c.call ? std::vector<QString>{QString::fromUtf8(c.call)} : std::vector<QString>{});
    }
    // Only a focused handle takes the arrows: not the row's other controls that Tab reaches,
    // nor a list without a focused handle.
    harness.click(u"task-grid-drag-2"_s);
    // Tab moves the focus from the handle to the next control of the row, and Down there must not
    // move the task.
    QTest::keyClick(list, Qt::Key_Tab);
    harness.calls.clear();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_TRUE(harness.calls.empty());
    // Clicking a title leaves no handle focused, so Up has nothing to move.
    harness.click(u"task-title-2"_s);
    harness.calls.clear();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(harness.calls.empty());

    // Row 0 is the section header, so row 1 is task 1.
    const QString handleName = harness.view.itemView()->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString();
    EXPECT_TRUE(handleName.startsWith(u"Bir görevini sırala"_s)) << handleName.toStdString();
}

// Once Tab reached a row only at its handle and Space did nothing: Tab now walks through the
// handle, the check box and every button of a row, Space on the handle completes the task,
// Space or Enter presses the focused control, and assistive tools find and press each one.
TEST(TaskTreeView, TheKeyboardReachesEveryControlOfARowAndCompletesItsTask)
{
    TaskTreeHarness harness;
    harness.tasks = tasksFrom({{.id = 1, .title = "Bir"}, {.id = 2, .title = "İki"}});
    harness.show();
    QWidget *list = harness.view.itemView();
    // Returns the first visible top-level menu, or null if none is open.
    const auto shownMenu = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(widget) && widget->isVisible())
                return qobject_cast<QMenu *>(widget);
        // The cast is needed because a lambda without a written return type must return the same
        // type everywhere, and a bare nullptr is not a QMenu pointer.
        return static_cast<QMenu *>(nullptr);
    };

    harness.click(u"task-grid-drag-1"_s);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"toggle 1"_s}) << "Space on the handle completes the task";
    harness.calls.clear();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"open 1"_s}) << "Enter on the handle opens it";

    // What each Tab in turn should land on, starting from the handle of row 1. The null stands for
    // the chip, which opens a menu and records no call. The last entry is the handle of row 2, not
    // its check box, as Space on a handle completes the task too.
    const char *const walk[] = {"toggle 1", "prioritize 1", "edit 1", "subtask 1", "defer 1",
                                "timer 1",  "remove 1",     nullptr,  "toggle 2"};
    for (const char *expected : walk) {
        SCOPED_TRACE(expected ? expected : "the chip");
        harness.calls.clear();
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_TRUE(list->hasFocus());
        // Buttons are pressed with Space and the chip with Return, so both keys are tried on the
        // way.
        QTest::keyClick(list, expected ? Qt::Key_Space : Qt::Key_Return);
        if (expected) {
            EXPECT_EQ(harness.calls, std::vector<QString>{QString::fromUtf8(expected)});
            continue;
        }
        QMenu *menu = shownMenu(); // the assignment chip opens its menu
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->objectName(), u"task-category-1"_s);
        menu->close();
        // The offscreen platform does not give the window back its activation after a popup.
        list->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(list->window()));
        // The next round sends its Tab to the list and checks that it has the focus, so focus has
        // to be back here first.
        list->setFocus(Qt::PopupFocusReason);
    }
    harness.calls.clear();
    // The walk ended on the handle of row 2. Tab goes on to its check box and Backtab returns.
    // Return then gives "open 2", which shows that the focus is on the handle, since the check box
    // would not open the task.
    QTest::keyClick(list, Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Backtab); // from the check box back to the handle of row 2
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"open 2"_s});

    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(rows);
    QAccessibleInterface *first = rows->child(1); // under the section header
    ASSERT_TRUE(first);
    QStringList names;
    for (int index = 0; index < first->childCount(); ++index)
        names << first->child(index)->text(QAccessible::Name);
    // The accessible children come in the same order as the Tab walk: handle, check box, buttons,
    // chip. The indexes used below depend on it: 1 is the check box, 2 prioritises and 3 edits.
    EXPECT_EQ(names, (QStringList{u"Bir görevini sırala"_s, u"Bir"_s, u"Önceliklendir"_s, u"Görevi düzenle"_s,
                                  u"Alt görev ekle"_s, u"Görevi sona ertele"_s, u"Bu görev için kronometreyi başlat"_s,
                                  u"Görevi çöp kutusuna taşı"_s, u"Kategori veya platform seç"_s}));
    QAccessibleInterface *box = first->child(1);
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_FALSE(box->state().checked);
    EXPECT_TRUE(first->rect().contains(box->rect()));
    harness.calls.clear();
    // Actions run through the accessible interface must reach the same callbacks as mouse and
    // keys, here "toggle 1" and "edit 1".
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    first->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(harness.calls, (std::vector<QString>{u"toggle 1"_s, u"edit 1"_s}));
    // Leaves the prioritise button focused, which is what the saved picture shows.
    first->child(2)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(first->child(2)->state().focused);
    EXPECT_TRUE(testing::saveScreenshot(harness.view, u"task-tree-focused-button"_s));
}

// Assistive tools find every handle in its row, with its label and hint, and move its task or
// group through the actions "Yukarı taşı" and "Aşağı taşı", offered only where the arrow keys
// would move it.
TEST(TaskTreeView, HandlesOfferTheirMovesToAssistiveTools)
{
    TaskTreeHarness harness;
    showTwoSectionsOfSiblings(harness);
    const QString up = u"Yukarı taşı"_s;
    const QString down = u"Aşağı taşı"_s;
    // The first and last of a group offer a single direction, the middle one both. The call listed
    // belongs to the first move offered, so for task 2 it is the upward one, "reorder 2@1 1@1".
    // Groups are named by category id alone, as in "group 1 2".
    const struct {
        const char *label;
        const char *hint;
        QStringList moves;
        const char *firstMoveCall;
    } cases[] = {
        {"Bir görevini sırala", "Sürükleyin veya ok tuşlarıyla kardeşler arasında taşıyın", {down}, "reorder 1@1 2@1"},
        {"İki görevini sırala", "Sürükleyin veya ok tuşlarıyla kardeşler arasında taşıyın", {up, down}, "reorder 2@1 1@1"},
        {"Üç görevini sırala", "Sürükleyin veya ok tuşlarıyla kardeşler arasında taşıyın", {up}, "reorder 3@1 2@1"},
        {"İş görev grubunu sırala", "Sürükleyin veya ok tuşlarıyla taşıyın", {down}, "group 1 2"},
        {"Ev görev grubunu sırala", "Sürükleyin veya ok tuşlarıyla taşıyın", {up}, "group 2 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QAccessibleInterface *handle = testing::accessibleHandle(harness.view.itemView(), QString::fromUtf8(c.label));
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->role(), QAccessible::Button);
        EXPECT_EQ(handle->text(QAccessible::Description), QString::fromUtf8(c.hint));
        EXPECT_TRUE(handle->parent()->rect().contains(handle->rect())) << "inside its row";
        ASSERT_TRUE(handle->actionInterface());
        // Compared as a whole list: the focus action comes first, then the moves, up before down.
        EXPECT_EQ(handle->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::setFocusAction()} + c.moves);
        harness.calls.clear();
        // Runs the move without focusing the handle first, so it must not depend on where the
        // focus is.
        handle->actionInterface()->doAction(c.moves.first());
        EXPECT_EQ(harness.calls, std::vector<QString>{QString::fromUtf8(c.firstMoveCall)});
    }

    // Acil is the sole task in the prioritised section and has nowhere to move, so no handle may
    // be found for it.
    EXPECT_FALSE(testing::accessibleHandle(harness.view.itemView(), u"Acil görevini sırala"_s)) << "alone in its section";

    // Focused through the tool, the handle takes the arrow keys.
    QAccessibleInterface *second = testing::accessibleHandle(harness.view.itemView(), u"İki görevini sırala"_s);
    second->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(second->state().focused);
    harness.calls.clear();
    QTest::keyClick(harness.view.itemView(), Qt::Key_Down);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"reorder 2@1 3@1"_s});

    // Outside manual ordering the rows have no handle to find.
    harness.inputs.sortMode = TaskSortMode::plannedDate;
    harness.show();
    EXPECT_FALSE(testing::accessibleHandle(harness.view.itemView(), u"İki görevini sırala"_s));
}

// Group handles follow the same rule as task handles: they need manual order and a sibling to
// change places with.
TEST(TaskTreeView, SectionHeadersMoveDeferAndExplainTheirGroup)
{
    for (const bool manual : {true, false}) {
        SCOPED_TRACE(manual ? "manual" : "by planned date");
        TaskTreeHarness harness;
        // The third argument puts category 3 below category 1. It is the one child there, so it
        // gets no handle, while 1 and 2 are siblings at the top.
        harness.inputs.categories = {categoryOf(1, "İş"), categoryOf(2, "Ev"), categoryOf(3, "Okul", 1)};
        harness.tasks = tasksFrom({{.id = 1, .title = "Bir", .category = 1},
                                          {.id = 2, .title = "İki", .category = 2},
                                          {.id = 3, .title = "Ders", .category = 3},
                                          {.id = 4, .title = "Serbest"}});
        harness.inputs.sortMode = manual ? TaskSortMode::manual : TaskSortMode::plannedDate;
        harness.show();
        EXPECT_EQ(!harness.rect(u"desktop-task-group-reorder-1"_s).isEmpty(), manual);
        EXPECT_EQ(!harness.rect(u"desktop-task-group-reorder-2"_s).isEmpty(), manual);
        EXPECT_TRUE(harness.rect(u"desktop-task-group-reorder-3"_s).isEmpty()) << "the only child of İş";
        EXPECT_FALSE(harness.rect(u"desktop-task-section-synthetic-Kategorisiz"_s).isEmpty());
        EXPECT_FALSE(harness.rect(u"desktop-task-group-defer-3"_s).isEmpty());
        EXPECT_EQ(harness.toolTip(u"desktop-task-group-defer-1"_s), u"Bu görev grubunu sona ertele"_s);
        harness.click(u"desktop-task-group-defer-1"_s);
        // The button and its tooltip stay outside manual order, but the click records nothing.
        EXPECT_EQ(harness.calls, manual ? std::vector<QString>{u"defer-group 1"_s} : std::vector<QString>{});
        // The rest uses the group handles, which exist only in manual order.
        if (!manual)
            continue;
        EXPECT_EQ(harness.toolTip(u"desktop-task-group-reorder-1"_s), u"Görev grubunu sürükleyerek sırala"_s);
        harness.calls.clear();
        dragBetween(harness.viewport(), harness.rect(u"desktop-task-group-reorder-2"_s).center(),
                    harness.rect(u"desktop-task-section-category-1"_s).center());
        dragBetween(harness.viewport(), harness.rect(u"desktop-task-group-reorder-2"_s).center(),
                    harness.rect(u"desktop-task-section-category-3"_s).center()); // another parent
        // Both drags are judged together. The first gives "group 2 1". The second ends on a group
        // with another parent and must add nothing.
        EXPECT_EQ(harness.calls, std::vector<QString>{u"group 2 1"_s});
        harness.calls.clear();
        // The calls are not cleared after this click, so it also shows that focusing the handle
        // records nothing.
        harness.click(u"desktop-task-group-reorder-1"_s);
        QTest::keyClick(harness.view.itemView(), Qt::Key_Down);
        // The recorded move has not been applied to the harness's categories, so group 1 is still
        // first and Up has no effect.
        QTest::keyClick(harness.view.itemView(), Qt::Key_Up);
        EXPECT_EQ(harness.calls, std::vector<QString>{u"group 1 2"_s});
    }
}

TEST(TaskTreeView, TheInlineBarSubmitsTrimmedTitlesAndStaysReadyForTheNext)
{
    TaskTreeHarness harness;
    harness.tasks = tasksFrom({{.id = 1, .title = "Alışveriş"}, {.id = 2, .title = "Temizlik"}});
    harness.context.inlineSubtaskTaskId = 1;
    harness.show();
    // A widget has the keyboard focus only while its window is active, which the focus checks
    // below need.
    QApplication::setActiveWindow(&harness.view);
    auto *field = harness.view.findChild<QLineEdit *>(u"subtask-input-1"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), u"Alt görev ekle"_s);
    EXPECT_TRUE(field->hasFocus());
    const QRect bar = harness.rect(u"subtask-input-1"_s);
    EXPECT_TRUE(harness.rect(u"task-tree-1"_s).contains(bar));
    // The bar lies inside its task's row, below the creation date, so opening it makes the row
    // taller and does not cover the row beneath.
    EXPECT_GT(bar.top(), harness.rect(u"task-created-1"_s).bottom());

    // The blanks around the title are there to be trimmed: the call must be "submit 1 Süt al". The
    // field is then empty and still focused, ready for the next title.
    field->insert(u"  Süt al  "_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"submit 1 Süt al"_s});
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());

    harness.calls.clear();
    QTest::keyClicks(field, u"   "_s);
    // A title of blanks alone is not submitted, and the text stays in the field.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(harness.calls.empty());
    EXPECT_EQ(field->text(), u"   "_s);

    field->setText(u"Ekmek"_s);
    auto *submit = harness.view.findChild<QToolButton *>(u"subtask-submit-1"_s);
    ASSERT_TRUE(submit);
    EXPECT_EQ(submit->toolTip(), u"Alt görev ekle"_s);
    // The button submits as Return does.
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"submit 1 Ekmek"_s});

    // A failure reported later shows in the window's snack bar.
    ASSERT_EQ(harness.pendingSubtasks.size(), 2u);
    // Each submission left a callback for its outcome. There are two, since the blank title
    // submitted nothing. Calling the last with an error text plays a failure that arrives well
    // after the field was cleared.
    harness.pendingSubtasks.back()(u"Bağlantı yok"_s);
    EXPECT_EQ(SnackBarOverlay::of(&harness.view).currentMessage(), u"Alt görev eklenemedi: Bağlantı yok"_s);

    // A new build with the bar still open keeps the field and what is typed in it.
    QPointer<QLineEdit> kept(field);
    field->setText(u"yarım"_s);
    harness.show();
    // Objects given to deleteLater go only when this event is handled. Sending it now ensures that
    // a field marked for deletion would really be gone before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isVisible());
    // There must be exactly one field with this name and it must be the old one, not a new one
    // holding a copied text.
    EXPECT_EQ(harness.view.findChildren<QLineEdit *>(u"subtask-input-1"_s), QList<QLineEdit *>{field});
    EXPECT_EQ(field->text(), u"yarım"_s);

    harness.calls.clear();
    QToolButton *close = nullptr;
    // The close button is a child of the line edit and is found by its tooltip, so a change to
    // that text breaks this search.
    for (QToolButton *button : field->findChildren<QToolButton *>())
        if (button->toolTip() == u"Alt görev eklemeyi kapat"_s)
            close = button;
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing only reports "subtask 1", the same call the row's subtask button makes. The bar goes
    // when the owner changes inlineSubtaskTaskId and shows the tree again, as below.
    EXPECT_EQ(harness.calls, std::vector<QString>{u"subtask 1"_s});
    harness.context.inlineSubtaskTaskId = 2;
    harness.show();
    // The old field may be waiting for its deferred deletion, so that is carried out before
    // checking that it is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(harness.view.findChild<QLineEdit *>(u"subtask-input-1"_s));
    auto *second = harness.view.findChild<QLineEdit *>(u"subtask-input-2"_s);
    ASSERT_TRUE(second);

    // Escape in the field closes the bar as its close button does.
    harness.calls.clear();
    second->setText(u"vazgeçildi"_s);
    // The typed text is dropped: the one call expected is the closing one, with no submission
    // before it.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(harness.calls, std::vector<QString>{u"subtask 2"_s});
}

// Eighty rows do not fit into 600 pixels, so row 60 is out of view until the highlight scrolls to
// it.
TEST(TaskTreeView, TheHighlightedRowIsMarkedAndBroughtToAThirdOfTheView)
{
    TaskTreeHarness harness(QSize(900, 600));
    for (qint64 id = 1; id <= 80; ++id)
        harness.tasks.push_back(taskFrom({.id = id, .title = "Görev"}));
    harness.inputs.highlightTaskId = 60;
    harness.show();
    harness.view.setHighlightTaskId(60);
    QApplication::processEvents();
    const QRect node = harness.rect(u"task-tree-60"_s);
    ASSERT_FALSE(node.isEmpty());
    const int viewport = harness.viewport()->height();
    // 35% of the free height lies above the row. With a viewport of 600 and a row of 40 its top
    // would be at 0.35 * 560 = 196. One pixel is allowed because scrolling moves in whole pixels.
    EXPECT_NEAR(node.top(), 0.35 * (viewport - node.height()), 1.0);
    EXPECT_FALSE(harness.rect(u"calendar-highlight-task-60"_s).isEmpty());
    EXPECT_TRUE(harness.rect(u"calendar-highlight-task-59"_s).isEmpty());
    // Brought into view once: later builds leave the reader's scrolling alone.
    harness.view.itemView()->verticalScrollBar()->setValue(0);
    harness.show();
    // Naming the same task again must not scroll back to it, or a reader would be pulled away at
    // each reload.
    harness.view.setHighlightTaskId(60);
    EXPECT_EQ(harness.view.itemView()->verticalScrollBar()->value(), 0);
}

TEST(TaskRowTextWidths, WrapsAtBlanksAndCutsWordsTooLongForALine)
{
    const TaskRowTextWidths widths(QFont(u"Noto Sans"_s, 10));
    // Line widths are given in multiples of this letter, so the cases do not depend on the actual
    // size of the font.
    const qreal letter = widths.width(u"x"_s);
    const struct {
        const char *text;
        qreal letters; // the line width in widths of «x»
        std::vector<const char *> lines;
    } cases[] = {
        {"xx xx", 10, {"xx xx"}},
        {"xx xx", 4, {"xx", "xx"}},
        {"xxx   xx", 4.5, {"xxx", "xx"}},     // the blanks at the break are dropped
        {"xxxxxxx", 3, {"xxx", "xxx", "x"}}, // a word longer than a line
        {"", 3, {""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        std::vector<QString> lines;
        // The extra 0.01 keeps a line that fits exactly from being broken by floating point error:
        // at a width of 3 the seven letters must split into 3, 3 and 1.
        for (const TaskRowTextWidths::Line &line : widths.wrap(text, c.letters * letter + 0.01))
            lines.push_back(text.mid(line.start, line.length));
        // An empty text still gives one empty line, so the caller always has a line to measure.
        std::vector<QString> expected;
        for (const char *line : c.lines)
            expected.push_back(QString::fromUtf8(line));
        EXPECT_EQ(lines, expected);
    }
}

// The advances are kept in pages of code points: characters at the same place of different
// pages, and characters past the pages, each keep their own, on the first look and the next.
TEST(TaskRowTextWidths, EveryCharacterKeepsItsOwnAdvance)
{
    // The same font goes to the widths under test and to QFontMetricsF, which supplies the
    // expected values.
    const QFont font(u"Noto Sans"_s, 10);
    const TaskRowTextWidths widths(font);
    const QFontMetricsF metrics(font);
    const QString text = u"AŁсİı–™中"_s; // U+0041, U+0141, U+0441, U+0130, U+0131, U+2013, past the pages
    // The first look fills the kept advances and the second reads them back, so a value stored in
    // the wrong place shows up on one of them.
    for (int look = 0; look < 2; ++look) {
        SCOPED_TRACE(look);
        qreal sum = 0;
        for (const QChar character : text) {
            SCOPED_TRACE(int(character.unicode()));
            const qreal advance = metrics.horizontalAdvance(QString(character));
            // U+0041, U+0141 and U+0441 share their low byte, so a lookup that mixed up the pages
            // would give one of them another's width.
            EXPECT_EQ(widths.width(QStringView(&character, 1)), advance);
            sum += advance;
        }
        // The width of a text is the plain sum of its characters' advances, without kerning. The
        // comparison allows for rounding in the additions.
        EXPECT_DOUBLE_EQ(widths.width(text), sum);
    }
}

} // namespace
} // namespace orvel::task_tree_view_test
