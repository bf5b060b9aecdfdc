#include "tasks_page_fixture.h"

#include "data/app_settings_rows.h"
#include "features/tasks/tree/accessible_handles.h"

#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace orvel::tasks_page_order_test {

using tasks_page_fixture::TasksPageHarness;

QString handle(qint64 id) { return u"task-grid-drag-%1"_s.arg(id); }

// Chooses an entry of the sort drop-down in its open list, as a pointer does.
void chooseSort(TasksPageHarness &h, const QString &key)
{
    auto *sort = h.find<TaskSortModeDropdown>("task-sort-mode");
    sort->showPopup();
    QAbstractItemView *list = sort->view();
    ASSERT_TRUE(testing::waitUntil([&] { return list->isVisible(); }));
    QModelIndex entry;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->index(row, 0).data(TaskSortModeDropdown::keyRole).toString() == key)
            entry = list->model()->index(row, 0);
    ASSERT_TRUE(entry.isValid()) << key.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    testing::waitUntil([&] { return !list->isVisible(); });
    testing::settle();
}

// "Planlanan tarih" is stored and withdraws manual ordering: no handles, and the defer button
// (which works in manual mode) does nothing. The mode already chosen records nothing.
TEST(TasksPageOrder, PlannedDateModeIsStoredAndWithdrawsManualOrdering)
{
    TasksPageHarness h;
    const qint64 first = h.task("Bir");
    const qint64 second = h.task("İki");
    h.task("Üç");
    h.start(QSize(900, 800));
    ASSERT_FALSE(h.rect(handle(first)).isEmpty());
    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, h.rect(u"task-defer-%1"_s.arg(first)).center());
    h.settleData();
    ASSERT_EQ(h.storedRootOrder(), (QStringList{u"İki"_s, u"Üç"_s, u"Bir"_s})) << "defer works while manual";

    chooseSort(h, u"task-sort-manual"_s);
    EXPECT_EQ(h.telemetry.count("filter_used"), 0) << "the mode in force changes nothing";
    chooseSort(h, u"task-sort-plannedDate"_s);
    EXPECT_EQ(h.telemetry.count("filter_used"), 1);
    EXPECT_EQ(storedAppSetting(h.files, u"task_sort_mode_v2"_s), u"plannedDate"_s);
    EXPECT_EQ(h.find<TaskSortModeDropdown>("task-sort-mode")->currentText(), u"Planlanan tarih"_s);
    h.settleData();
    for (const QString &row : h.taskRows())
        EXPECT_TRUE(h.rect(u"task-grid-drag-"_s + row.mid(10)).isEmpty()) << row.toStdString();
    const QRect defer = h.rect(u"task-defer-%1"_s.arg(second));
    ASSERT_FALSE(defer.isEmpty());
    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, defer.center());
    h.settleData();
    EXPECT_EQ(h.storedRootOrder(), (QStringList{u"İki"_s, u"Üç"_s, u"Bir"_s}));
    EXPECT_EQ(h.message(), QString());
}

TEST(TasksPageOrder, AFailedSortWriteIsExplainedAndTheStoredModeComesBack)
{
    TasksPageHarness h;
    h.task("Bir");
    h.start(QSize(900, 800));
    refuseAppSettingWrites(h.files);
    chooseSort(h, u"task-sort-createdAt"_s);
    EXPECT_TRUE(h.message().startsWith(u"Görev sıralaması kaydedilemedi: "_s)) << h.message().toStdString();
    EXPECT_EQ(h.find<TaskSortModeDropdown>("task-sort-mode")->currentText(), u"Manuel"_s);
}

// Manual mode: the last visible root dropped on the first becomes first after the reload, and
// the completed tasks hidden between them keep their places; the arrow key on a handle moves
// a row the same way. While the order is stored and reloaded no handle is offered.
TEST(TasksPageOrder, DroppedAndKeyedMovesKeepHiddenSiblingsInTheirSlots)
{
    TasksPageHarness h;
    const qint64 a = h.task("A");
    h.task("B", {}, true);
    const qint64 c = h.task("C");
    h.task("D", {}, true);
    const qint64 e = h.task("E");
    h.start(QSize(900, 800));
    ASSERT_EQ(h.taskRows(), (QStringList{u"task-tree-%1"_s.arg(a), u"task-tree-%1"_s.arg(c), u"task-tree-%1"_s.arg(e)}));

    const QPoint from = h.rect(handle(e)).center();
    const QPoint onto = h.rect(u"task-title-%1"_s.arg(a)).center();
    QTest::mousePress(h.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(h.viewport(), from + QPoint(0, -8));
    QTest::mouseMove(h.viewport(), onto);
    QTest::mouseRelease(h.viewport(), Qt::LeftButton, {}, onto);
    EXPECT_TRUE(h.rect(handle(a)).isEmpty()) << "no handle until the stored order is shown";
    h.settleData();
    ASSERT_TRUE(testing::waitUntil([&] { return !h.rect(handle(a)).isEmpty(); }));
    EXPECT_EQ(h.storedRootOrder(), (QStringList{u"E"_s, u"B"_s, u"A"_s, u"D"_s, u"C"_s}));
    EXPECT_EQ(h.taskRows().first(), u"task-tree-%1"_s.arg(e));

    // The handle takes the focus on a press; Up moves its row above the previous visible one.
    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, h.rect(handle(c)).center());
    QTest::keyClick(h.tree()->itemView(), Qt::Key_Up);
    h.settleData();
    ASSERT_TRUE(testing::waitUntil([&] { return !h.rect(handle(a)).isEmpty(); }));
    EXPECT_EQ(h.storedRootOrder(), (QStringList{u"E"_s, u"B"_s, u"C"_s, u"D"_s, u"A"_s}));
    EXPECT_EQ(h.message(), QString());
}

// Each Down moves the task one place once its last move is stored: the moved row's handle
// keeps the focus across the reload, and a repeat that comes while the order is stored is
// dropped.
TEST(TasksPageOrder, HeldArrowKeyMovesTheTaskOnePlacePerStoredMove)
{
    TasksPageHarness h;
    const qint64 a = h.task("A");
    h.task("B");
    h.task("C");
    h.task("D");
    h.start(QSize(900, 800));
    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, h.rect(handle(a)).center());
    QTest::keyClick(h.tree()->itemView(), Qt::Key_Down);
    QTest::keyClick(h.tree()->itemView(), Qt::Key_Down); // while the first move is stored
    for (const QStringList &stored : {QStringList{u"B"_s, u"A"_s, u"C"_s, u"D"_s}, QStringList{u"B"_s, u"C"_s, u"A"_s, u"D"_s},
                                      QStringList{u"B"_s, u"C"_s, u"D"_s, u"A"_s}}) {
        h.settleData();
        ASSERT_TRUE(testing::waitUntil([&] { return h.tree()->itemView()->hasFocus() && !h.rect(handle(a)).isEmpty(); }));
        EXPECT_EQ(h.storedRootOrder(), stored);
        QTest::keyClick(h.tree()->itemView(), Qt::Key_Down);
    }
    h.settleData();
    EXPECT_EQ(h.storedRootOrder(), (QStringList{u"B"_s, u"C"_s, u"D"_s, u"A"_s})) << "the last task stays last";
    EXPECT_EQ(h.message(), QString());
}

// "Aşağı taşı" of a handle, as a screen reader calls it, stores the move the Down key makes.
TEST(TasksPageOrder, AssistiveMoveActionStoresTheOrder)
{
    TasksPageHarness h;
    h.task("A");
    h.task("B");
    h.start(QSize(900, 800));
    QAccessibleInterface *first = testing::accessibleHandle(h.tree()->itemView(), u"A görevini sırala"_s);
    ASSERT_TRUE(first && first->actionInterface());
    first->actionInterface()->doAction(u"Aşağı taşı"_s);
    h.settleData();
    EXPECT_EQ(h.storedRootOrder(), (QStringList{u"B"_s, u"A"_s}));
}

// A search withdraws the handles as a sort mode does.
TEST(TasksPageOrder, ASearchWithdrawsTheHandles)
{
    TasksPageHarness h;
    const qint64 first = h.task("Rapor bir");
    h.task("Rapor iki");
    h.start(QSize(900, 800));
    ASSERT_FALSE(h.rect(handle(first)).isEmpty());
    QTest::keyClicks(h.search(), u"rapor"_s);
    EXPECT_TRUE(h.rect(handle(first)).isEmpty());
}

// The inline bar adds children one after another in the parent's category; the chip files a
// root task and its subtree.
TEST(TasksPageOrder, InlineSubtasksAndTheAssignmentChip)
{
    TasksPageHarness h;
    const qint64 work = h.category("İş");
    const qint64 home = h.category("Ev");
    const qint64 parent = h.task("Taşınma", {.categoryId = home});
    h.start(QSize(900, 800));

    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, h.rect(u"task-subtask-%1"_s.arg(parent)).center());
    auto *field = h.viewport()->findChild<QLineEdit *>(u"subtask-input-%1"_s.arg(parent));
    ASSERT_TRUE(field && field->isVisible());
    for (const QString &title : {u"Kutu al"_s, u"Nakliye ara"_s}) {
        QTest::keyClicks(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->text(), QString());
    }
    h.settleData();
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM tasks WHERE parent_id = ? AND category_id = ?"_s, {parent, home}), 2);
    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, h.rect(u"task-subtask-%1"_s.arg(parent)).center());
    testing::settle();
    EXPECT_TRUE(h.rect(u"subtask-input-%1"_s.arg(parent)).isEmpty()) << "the same button closes the bar";

    QTest::mouseClick(h.viewport(), Qt::LeftButton, {}, h.rect(u"task-category-%1"_s.arg(parent)).center());
    QMenu *menu = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    for (QAction *action : menu->actions())
        if (action->data().toString() == u"category:%1"_s.arg(work))
            action->trigger();
    menu->close();
    h.settleData();
    EXPECT_EQ(h.files.count(u"SELECT COUNT(*) FROM tasks WHERE category_id = ?"_s, {work}), 3);
}

} // namespace orvel::tasks_page_order_test
