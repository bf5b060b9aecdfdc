/*
 * Drives the task trash dialog from outside: real rows in a provider database, real mouse clicks
 * on the list, and checks against the model, the tables and the page's snack bar. The Trash
 * fixture holds the database and the page. A test seeds archived rows through SQL, calls open() to
 * get the visible dialog, acts through click() or emptyAnswering(), and reads the outcome with
 * keys(), detail(), archivedCount() or snack(). Rows go in before the dialog opens, and SQL
 * triggers are used to make a later restore fail. One test skips the dialog and checks the
 * descendant and root functions on tasks built in memory.
 */
#include "providers/provider_database.h"
#include "providers/read_models/task_read_model_providers.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "features/shared/shared_components_fixture.h"
#include "features/tasks/trash/task_trash_dialog.h"
#include "features/tasks/trash/task_trash_dialog_view.h"
#include "features/tasks/trash/task_trash_list.h"
#include "features/tasks/trash/task_trash_model.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::task_trash_dialog_test {

// The tasks page the trash opens from, over a real database.
struct Trash {
    // The dialog is later searched for under this page's window and messages are read from the
    // page's snack bar, so the page is already shown when a test opens the trash.
    Trash() : page(OrvelTheme::light(), 720)
    {
        page.add(new QLabel(u"Görevler"_s));
        page.show(760);
    }

    // Writes the archived status straight into the row instead of going through the app's own
    // archiving. That allows states such as an archived child under an active parent.
    qint64 archived(const QString &title, std::optional<qint64> parent = std::nullopt)
    {
        // The parent is set by a separate UPDATE, so calls with a parent must come before a test
        // installs the trigger that aborts updates on tasks.
        const qint64 id = db.files.insertTaskRow(title, u"archived"_s);
        if (parent)
            db.files.execute(u"UPDATE tasks SET parent_id = ? WHERE id = ?"_s, {*parent, id});
        return id;
    }
    // `count` archived roots at once, newest last, so the first page shows the highest ids.
    void archivedRoots(int count)
    {
        // In a fresh table the new ids run from 1 to `count`, and tests name roots by those
        // numbers, so this has to run before other tasks are inserted. The creation times are
        // equal and cannot tell the rows apart. The first row is produced before the limit is
        // checked, so a count of 0 would still insert one.
        db.files.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                         "INSERT INTO tasks (title, status, created_at, updated_at) SELECT 'Görev ' || i, 'archived', "
                         "'2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000' FROM n"_s,
                         {count});
    }
    qint64 archivedCount()
    {
        // Counts children as well as roots, and leaves out tasks of a routine: 51 roots, one child
        // and one routine task give 52.
        return db.files.count(u"SELECT COUNT(*) FROM tasks WHERE status = 'archived' AND routine_id IS NULL"_s);
    }

    // Opens the trash and waits for its dialog.
    TaskTrashDialog *open()
    {
        // The call hands back no dialog, so the visible one is polled for. The wait is an EXPECT
        // because this function returns a value; after a timeout the result is null, and callers
        // assert on it before use.
        showTaskTrashDialog(&page.page, db.container);
        EXPECT_TRUE(testing::waitUntil([&] { return shown() != nullptr; }));
        return shown();
    }
    TaskTrashDialog *shown() const
    {
        // A closed dialog can still exist as a child of the window, so being visible decides, not
        // being found.
        for (auto *dialog : page.page.window()->findChildren<TaskTrashDialog *>(u"task-trash-dialog"_s))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // The keys of the list's items in order ("task-trash-root-<id>", "task-trash-load-more").
    static QStringList keys(const TaskTrashDialog &dialog)
    {
        QStringList keys;
        const QAbstractItemModel *model = dialog.listView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, 0).data(TaskTrashModel::keyRole).toString();
        return keys;
    }
    // Reads the line under a root from its accessible description. The "(not listed)" marker keeps
    // a root that is missing apart from one whose description is empty.
    static QString detail(const TaskTrashDialog &dialog, qint64 rootId)
    {
        const QAbstractItemModel *model = dialog.listView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(TaskTrashModel::keyRole).toString() == u"task-trash-root-"_s + QString::number(rootId))
                return index.data(Qt::AccessibleDescriptionRole).toString();
        }
        return u"(not listed)"_s;
    }
    static void click(TaskTrashDialog &dialog, const QString &key)
    {
        // The list is scrolled to its last row and pending events run before the control's
        // rectangle is asked for. The rectangle is used in viewport coordinates, which is why the
        // click goes to the viewport and not to the list view.
        dialog.listView()->scrollTo(dialog.listView()->model()->index(dialog.listView()->model()->rowCount() - 1, 0));
        QApplication::processEvents();
        const QRect target = dialog.controlRect(key);
        // A failed ASSERT leaves only this helper. The test itself goes on, so its next
        // expectation fails as well.
        ASSERT_FALSE(target.isEmpty()) << key.toStdString();
        QTest::mouseClick(dialog.listView()->viewport(), Qt::LeftButton, {}, target.center());
        testing::settle();
    }
    // Counts keys by substring, so the "task-trash-load-more" item does not add to the number.
    static int rootsListed(const TaskTrashDialog &dialog) { return int(keys(dialog).filter(u"task-trash-root-"_s).size()); }
    static QPushButton *button(const QWidget &parent, const QString &name) { return parent.findChild<QPushButton *>(name); }

    // Answers the emptying question: "Kalıcı sil", "Vazgeç" or a dismissal.
    enum class Answer { delete_, cancel, dismiss };
    void emptyAnswering(TaskTrashDialog &dialog, Answer answer)
    {
        // The confirmation opens as a child of the trash dialog, so it is looked up there and not
        // under the page.
        QTest::mouseClick(button(dialog, u"task-trash-empty-trash"_s), Qt::LeftButton);
        QDialog *question = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] {
            question = dialog.findChild<QDialog *>(u"task-trash-empty-confirmation-dialog"_s);
            return question && question->isVisible();
        }));
        EXPECT_EQ(question->windowTitle(), u"Çöp kutusunu boşalt?"_s);
        switch (answer) {
        case Answer::delete_:
            QTest::mouseClick(button(*question, u"task-trash-empty-confirmation-confirm"_s), Qt::LeftButton);
            break;
        case Answer::cancel:
            QTest::mouseClick(button(*question, u"task-trash-empty-confirmation-cancel"_s), Qt::LeftButton);
            break;
        case Answer::dismiss:
            // Escape rejects a QDialog without touching either button, which covers the way out
            // that is neither confirm nor cancel.
            QTest::keyClick(question, Qt::Key_Escape);
            break;
        }
        // Callers read the database and the list right after this returns, so the answer's work
        // has to be finished here.
        testing::settle();
    }

    // Compared with an empty string where a test expects that nothing was told.
    QString snack() { return SnackBarOverlay::of(&page.page).currentMessage(); }

    // Declared before `page`, so the page is destroyed first, while the container that the dialog
    // was opened with still exists.
    testing::ProviderDatabase db;
    testing::ComponentPage page;
};

TEST(TaskTrashDialog, ListsFiftyRootsAPageAndLoadsTheRestOnAPress)
{
    // The two counts sit on either side of the page size: 50 roots fill one page and offer no
    // button, 51 leave a single root for the second page.
    for (const int roots : {50, 51}) {
        SCOPED_TRACE(roots);
        // A new fixture for each count gives an empty table, so the ids start at 1 again.
        Trash trash;
        trash.archivedRoots(roots);
        TaskTrashDialog *dialog = trash.open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(Trash::rootsListed(*dialog), 50);
        EXPECT_EQ(Trash::keys(*dialog).contains(u"task-trash-load-more"_s), roots > 50);
        if (roots > 50) {
            EXPECT_EQ(Trash::keys(*dialog).last(), u"task-trash-load-more"_s);
            Trash::click(*dialog, u"task-trash-load-more"_s);
            ASSERT_TRUE(testing::waitUntil([&] { return Trash::rootsListed(*dialog) == roots; }));
            EXPECT_FALSE(Trash::keys(*dialog).contains(u"task-trash-load-more"_s)) << "no page is left";
            // The first page holds ids 51 to 2, so id 1 can only have come from the second page.
            EXPECT_TRUE(Trash::keys(*dialog).contains(u"task-trash-root-1"_s)) << "the oldest root came last";
        }
        dialog->reject();
    }
}

TEST(TaskTrashDialog, AFurtherPageStartsAfterTheRootsListedWhenTheButtonWasFirstPressed)
{
    // Three roots of the first page are restored before the next page is asked for: it must
    // start at 47, or the three roots that moved up into the first 50 would never be shown.
    Trash trash;
    // The first page shows ids 53 to 4. Restoring 53, 52 and 51 leaves 47 listed and 50 in the
    // trash. Starting at 47 yields 3, 2 and 1, while starting at 50 would yield nothing.
    trash.archivedRoots(53);
    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);
    for (const qint64 id : {53, 52, 51}) {
        Trash::click(*dialog, u"task-trash-restore-"_s + QString::number(id));
        // Each restore has to leave the list before the next click, because removing a row moves
        // the controls below it.
        ASSERT_TRUE(testing::waitUntil([&] { return !Trash::keys(*dialog).contains(u"task-trash-root-"_s + QString::number(id)); }));
    }
    EXPECT_EQ(Trash::rootsListed(*dialog), 47);
    Trash::click(*dialog, u"task-trash-load-more"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return Trash::rootsListed(*dialog) == 50; }));
    QStringList keys = Trash::keys(*dialog);
    // removeDuplicates() returns how many entries it dropped, so 0 means that the two pages did
    // not overlap.
    EXPECT_EQ(keys.removeDuplicates(), 0) << "a root already listed is not listed twice";
    for (const qint64 id : {1, 2, 3})
        EXPECT_TRUE(keys.contains(u"task-trash-root-"_s + QString::number(id))) << id;
    EXPECT_FALSE(keys.contains(u"task-trash-load-more"_s));
    dialog->reject();
}

TEST(TaskTrashDialog, ListsEachTreeUnderItsRootWithItsDescendantCount)
{
    Trash trash;
    // The tree has two levels: boxes and "Nakliye" under the plan, "Etiketler" under boxes. That
    // makes 3 descendants, and with the single task and the orphan there are 3 roots.
    const qint64 plan = trash.archived(u"Taşınma planı"_s);
    const qint64 boxes = trash.archived(u"Kutular"_s, plan);
    trash.archived(u"Etiketler"_s, boxes);
    trash.archived(u"Nakliye"_s, plan);
    const qint64 single = trash.archived(u"Fatura"_s);
    // An archived child of a task that is not in the trash is a root of its own.
    const qint64 parent = trash.db.files.insertTaskRow(u"Açık görev"_s);
    const qint64 orphan = trash.archived(u"Eski not"_s, parent);

    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Trash::rootsListed(*dialog), 3);
    EXPECT_FALSE(Trash::keys(*dialog).contains(u"task-trash-root-"_s + QString::number(boxes)));
    EXPECT_EQ(Trash::detail(*dialog, plan), u"3 alt görev ile birlikte"_s);
    // A root without descendants gets a text of its own instead of a count of 0.
    EXPECT_EQ(Trash::detail(*dialog, single), u"Geri döndürülebilir"_s);
    EXPECT_EQ(Trash::detail(*dialog, orphan), u"Geri döndürülebilir"_s);
    EXPECT_FALSE(Trash::keys(*dialog).contains(u"task-trash-load-more"_s));

    Trash::click(*dialog, u"task-trash-restore-"_s + QString::number(plan));
    EXPECT_EQ(Trash::rootsListed(*dialog), 2) << "the root and its whole listed tree leave at once";
    // Six archived rows were made and the plan's restore brings back four of them, so the single
    // task and the orphan remain.
    EXPECT_EQ(trash.db.files.count(u"SELECT COUNT(*) FROM tasks WHERE status = 'archived'"_s), 2);
    EXPECT_EQ(trash.snack(), QString()) << "a restore that worked says nothing";
    dialog->reject();
}

TEST(TaskTrashDialog, AFailedRestoreKeepsItsTreeListedWithItsMessage)
{
    Trash trash;
    const qint64 root = trash.archived(u"Vergi beyannamesi"_s);
    trash.archived(u"Makbuzlar"_s, root);
    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);
    // Aborts each UPDATE on tasks while reads go on working, so the list stays usable and only the
    // restore fails. It is installed after the child got its parent, which is itself an UPDATE.
    trash.db.files.execute(u"CREATE TEMP TRIGGER refuse_task_writes BEFORE UPDATE ON tasks "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s);

    Trash::click(*dialog, u"task-trash-restore-"_s + QString::number(root));
    EXPECT_EQ(Trash::rootsListed(*dialog), 1) << "the tree is still in the trash, so it stays listed";
    const QString message = Trash::detail(*dialog, root);
    EXPECT_NE(message, u"1 alt görev ile birlikte"_s) << "the item tells why the restore failed";
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(trash.snack(), message) << "the page's snack bar shows the same failure's message";
    // Neither the root nor its child came back: a refused restore leaves the whole tree archived.
    EXPECT_EQ(trash.archivedCount(), 2);

    // Once the store accepts it again, the same button brings the tree back.
    trash.db.files.execute(u"DROP TRIGGER refuse_task_writes"_s);
    Trash::click(*dialog, u"task-trash-restore-"_s + QString::number(root));
    EXPECT_EQ(Trash::rootsListed(*dialog), 0);
    EXPECT_EQ(trash.archivedCount(), 0);
    EXPECT_TRUE(dialog->findChild<QLabel *>(u"task-trash-empty"_s)->isVisible());
    dialog->reject();
}

TEST(TaskTrashDialog, EmptiesEveryPageOnlyAfterKaliciSil)
{
    const struct {
        const char *name;
        Trash::Answer answer;
        bool emptied;
    } cases[] = {
        {"Vazgeç", Trash::Answer::cancel, false},
        {"a dismissal", Trash::Answer::dismiss, false},
        {"Kalıcı sil", Trash::Answer::delete_, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Trash trash;
        trash.archivedRoots(51); // more than the loaded page: emptying deletes them all
        // A child of the newest root, so the trash holds 52 tasks while the first page still lists
        // 50 roots.
        trash.archived(u"Alt görev"_s, 51);
        // This row is archived too but belongs to a routine, so it must survive the emptying. The
        // routine is inserted before the task is pointed at it.
        const qint64 routine = trash.db.files.insertTaskRow(u"Rutin işi"_s, u"archived"_s);
        trash.db.files.execute(u"INSERT INTO routines (id, title, created_at) VALUES (7, 'Sabah', '2024-01-01')"_s);
        trash.db.files.execute(u"UPDATE tasks SET routine_id = 7 WHERE id = ?"_s, {routine});
        TaskTrashDialog *dialog = trash.open();
        ASSERT_TRUE(dialog);
        trash.emptyAnswering(*dialog, c.answer);
        EXPECT_EQ(trash.archivedCount(), c.emptied ? 0 : 52);
        EXPECT_EQ(trash.db.files.count(u"SELECT COUNT(*) FROM tasks WHERE id = ?"_s, {routine}), 1)
            << "a routine's archived task is not in the trash";
        EXPECT_EQ(Trash::rootsListed(*dialog), c.emptied ? 0 : 50);
        EXPECT_EQ(dialog->findChild<QLabel *>(u"task-trash-empty"_s)->isVisible(), c.emptied);
        // The button follows the content: it is disabled once nothing is left and stays usable
        // after a refusal to delete.
        EXPECT_EQ(Trash::button(*dialog, u"task-trash-empty-trash"_s)->isEnabled(), !c.emptied);
        dialog->reject();
    }
}

// The toolbar watches the trash count; emptying refreshes it while the dialog is still open.
TEST(TaskTrashDialog, EmptyingRefreshesTheWatchedCountAtOnce)
{
    Trash trash;
    trash.archivedRoots(3);
    std::optional<qint64> counted;
    // The callback writes to `counted`, so the subscription is declared after it and is destroyed
    // first.
    const ProviderSubscription count = trash.db.container.listen(archivedTaskCountProvider, [&](const AsyncValue<qint64> &value) {
        // Values that carry no result are skipped, so `counted` stays empty until a first count
        // arrives and cannot be mistaken for 0.
        if (value.hasValue())
            counted = value.value();
    });
    ASSERT_TRUE(testing::waitUntil([&] { return counted == 3; }));
    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);
    trash.emptyAnswering(*dialog, Trash::Answer::delete_);
    EXPECT_TRUE(testing::waitUntil([&] { return counted == 0; }));
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

TEST(TaskTrashDialog, EmptyingWhileTheTimerRunsOnATrashedTaskDeletesNothing)
{
    Trash trash;
    const qint64 timed = trash.archived(u"Sunum"_s);
    trash.archived(u"Slaytlar"_s, timed);
    // The timer runs on the root alone, yet its child must stay too: one refused task stops the
    // whole emptying.
    trash.db.files.startTimerOn(u"task"_s, timed);
    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);

    trash.emptyAnswering(*dialog, Trash::Answer::delete_);
    EXPECT_EQ(trash.snack(), u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);
    EXPECT_EQ(trash.archivedCount(), 2);
    EXPECT_EQ(Trash::rootsListed(*dialog), 1) << "the list stays";
    EXPECT_TRUE(Trash::button(*dialog, u"task-trash-empty-trash"_s)->isEnabled()) << "and can be emptied again";
    dialog->reject();
}

TEST(TaskTrashDialog, AnEmptyTrashSaysSoAndCannotBeEmptied)
{
    Trash trash;
    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"task-trash-empty"_s)->text(), u"Çöp kutusunda görev yok."_s);
    EXPECT_TRUE(dialog->findChild<QLabel *>(u"task-trash-empty"_s)->isVisible());
    EXPECT_FALSE(dialog->listView()->isVisible());
    EXPECT_FALSE(Trash::button(*dialog, u"task-trash-empty-trash"_s)->isEnabled());
    // Closes through the dialog's own button instead of reject(), so the button's wiring is
    // covered as well.
    QTest::mouseClick(Trash::button(*dialog, u"task-trash-close"_s), Qt::LeftButton);
    EXPECT_FALSE(trash.shown());
}

TEST(TaskTrashDialog, AnUnreadableTrashOpensNoDialog)
{
    Trash trash;
    // Renaming the table makes the trash query fail as a whole, which is a different case from a
    // table without archived rows.
    trash.db.files.execute(u"ALTER TABLE tasks RENAME TO tasks_elsewhere"_s);
    // open() is not used here because it expects a dialog to appear. The wait is for the snack
    // bar's message instead.
    showTaskTrashDialog(&trash.page.page, trash.db.container);
    ASSERT_TRUE(testing::waitUntil([&] { return !trash.snack().isEmpty(); }));
    EXPECT_TRUE(trash.snack().startsWith(u"Çöp kutusu yüklenemedi: "_s)) << trash.snack().toStdString();
    EXPECT_GT(trash.snack().size(), QString(u"Çöp kutusu yüklenemedi: "_s).size()) << "the error's text follows";
    EXPECT_FALSE(trash.shown());
}

TEST(TaskTrashDescendants, CountEveryLevelAndSurviveAParentCycle)
{
    // These functions work on plain tasks, so no database is needed and a cycle can be set up
    // directly.
    const auto task = [](qint64 id, std::optional<qint64> parent) {
        return Task(TaskFields{.id = id, .title = u"t"_s, .status = TaskStatus::archived, .parentId = parent});
    };
    // 1 ← 2 ← 3, 1 ← 4; 5 and 6 are each other's parent.
    const std::vector<Task> tasks{task(1, std::nullopt), task(2, 1), task(3, 2), task(4, 1), task(5, 6), task(6, 5)};
    // Task 1 counts 2, 3 and 4, across two levels. Task 2 counts only 3, and task 3 has nothing
    // below it.
    const std::map<qint64, qint64> counts = taskTrashDescendantCounts(tasks);
    EXPECT_EQ(counts.at(1), 3);
    EXPECT_EQ(counts.at(2), 1);
    EXPECT_EQ(counts.at(3), 0);
    EXPECT_LE(counts.at(5), 2) << "a cycle neither loops nor counts without end";
    EXPECT_EQ(taskTrashDescendantIds(1, tasks), (std::set<qint64>{2, 3, 4}));
    // Walking down from 5 reaches 6 and then 5 again, so in a cycle the starting task is part of
    // its own result.
    EXPECT_EQ(taskTrashDescendantIds(5, tasks), (std::set<qint64>{5, 6}));
    EXPECT_EQ(taskTrashRoots(tasks).size(), 1u) << "tasks of a cycle each have a listed parent";
}

TEST(TaskTrashDialog, Screenshot)
{
    Trash trash;
    // With the two roots added below there are 52, more than one page, so the load-more item
    // stands at the end of the list.
    trash.archivedRoots(50);
    const qint64 plan = trash.archived(u"Taşınma planı: kutular, nakliye ve yeni adresin kayıtları"_s);
    const qint64 boxes = trash.archived(u"Kutular"_s, plan);
    trash.archived(u"Etiketler"_s, boxes);
    const qint64 failing = trash.archived(u"Vergi beyannamesi"_s);
    TaskTrashDialog *dialog = trash.open();
    ASSERT_TRUE(dialog);
    trash.db.files.execute(u"CREATE TEMP TRIGGER refuse_task_writes BEFORE UPDATE ON tasks "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"_s);
    // The failing task was inserted last and is listed first, so the list is scrolled up. click()
    // would scroll to the end, which is why the click is written out here.
    dialog->listView()->scrollToTop();
    QApplication::processEvents();
    const QRect target = dialog->controlRect(u"task-trash-restore-"_s + QString::number(failing));
    ASSERT_FALSE(target.isEmpty());
    QTest::mouseClick(dialog->listView()->viewport(), Qt::LeftButton, {}, target.center());
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"task-trash-dialog"_s));
    // The second picture shows the end of the list, where the load-more item is.
    dialog->listView()->scrollToBottom();
    QApplication::processEvents();
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"task-trash-dialog-end"_s));
    dialog->reject();
}

} // namespace orvel::task_trash_dialog_test
