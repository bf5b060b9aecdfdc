/*
 * Checks the toolbar alone, without a page or data. A state is changed step by step and handed to
 * setState, and after each step only the affected labels, widths and selections are read. At the
 * end the same state is set again while an event filter counts paints, which must stay at zero.
 */
#include "ui/widgets/desktop_workspace_search_field.h"
#include "features/tasks/page/task_sort_mode_dropdown.h"
#include "features/tasks/page/tasks_page_toolbar.h"
#include "features/tasks/page/tasks_page_toolbar_control.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace tasks_page_toolbar_test {

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts the paint events delivered to any of the watched widgets; returning false lets
        // every event go on to its widget, so watching does not change what is drawn.
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST(TasksPageToolbar, EachControlFollowsItsOwnPartAndAnUnchangedStateLeavesThemAlone)
{
    TasksPageToolbar toolbar({});
    toolbar.resize(1600, 60); // wide enough for labelled trash and grouping controls
    toolbar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    auto *count = toolbar.findChild<QLabel *>(u"task-count"_s);
    auto *trash = toolbar.findChild<TasksPageToolbarControl *>(u"task-trash"_s);
    auto *completed = toolbar.findChild<TasksPageToolbarControl *>(u"task-show-completed"_s);
    auto *grouping = toolbar.findChild<TasksPageToolbarControl *>(u"task-group-category"_s);
    auto *sort = toolbar.findChild<TaskSortModeDropdown *>(u"task-sort-mode"_s);
    ASSERT_TRUE(count && trash && completed && grouping && sort);
    EXPECT_EQ(count->text(), u"Yükleniyor…"_s);

    // Only the counts differ from the defaults here. The same object is edited and set again
    // below, so each step changes just the fields it names.
    TasksPageToolbarState state{.counts = TaskRootCounts{2, 1}};
    toolbar.setState(state);
    EXPECT_EQ(count->text(), u"2 açık · 1 tamamlandı"_s);
    // Taken before a trash count is set, to compare with the wider "Çöp 12" label.
    const int plainTrashWidth = trash->width();
    state.trashCount = 12;
    toolbar.setState(state);
    EXPECT_EQ(trash->label(), u"Çöp 12"_s);
    EXPECT_GT(trash->width(), plainTrashWidth) << "a longer label lays the row out again";
    state.groupByCategory = false;
    state.showCompleted = true;
    state.sortMode = TaskSortMode::plannedDate;
    toolbar.setState(state);
    EXPECT_EQ(grouping->label(), u"Serbest"_s);
    EXPECT_FALSE(grouping->isSelected());
    EXPECT_TRUE(completed->isSelected());
    EXPECT_EQ(sort->mode(), TaskSortMode::plannedDate);

    // The page hands its state on every build: the same state again paints nothing.
    QApplication::processEvents();
    // The counter is installed only after the pending paints of the last change have been
    // processed; otherwise they would be counted as well.
    const PaintCounter painted{count, trash, completed, grouping, sort, toolbar.searchField()};
    toolbar.setState(state);
    // Repaints asked for with update() wait in the event queue, so they have to be processed
    // before the count means anything.
    QApplication::processEvents();
    EXPECT_EQ(painted.paints, 0);
}

} // namespace tasks_page_toolbar_test
} // namespace orvel
