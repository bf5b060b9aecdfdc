/*
 * Runs the actions of a task row against a page and its stores, and checks both what is stored and
 * what the user is told. TaskScreen supplies the page, the container, the task helpers and the
 * recorded messages, and RowActions puts the actions on top of it. A test creates a task, calls an
 * action, answers the dialogs it opens through awaitDialog() and click(), then compares the stored
 * task and the messages. Many actions are quiet when they succeed, so an empty message list is a
 * result being tested and not a missing check.
 */
#include "features/tasks/tree/task_row_actions.h"

#include "features/tasks/dialogs/task_planning_actions_fixture.h"

#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/focus_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/provider_database.h"
#include "ui/workspace/workspace_page_stack.h"
#include "features/tasks/detail/task_detail_page.h"

#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace task_row_actions_test {

using task_planning_actions_test::daysFromToday;
using task_planning_actions_test::TaskScreen;

// The store's refusal while a timer runs. Some actions put their own lead-in before it and the
// trash shows it alone, so the tests combine it as needed.
const QString kTimerRunning = u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s;

// The tasks page's actions over the screen; the defer switch is the page's manual-order test.
struct RowActions {
    // The switch is read through `this` on each call, so a test can flip `manual` between two
    // actions. It also means that the object must stay where it was built. It refers to the
    // screen, so it is declared after it.
    explicit RowActions(TaskScreen &screen) : actions(screen.page.get(), screen.container, [this] { return manual; }) {}
    bool manual = true;
    TaskRowActions actions;
};

TEST(TaskRowActions, ToggleCompletesAnythingOpenAndReopensACompletedTaskAsActive)
{
    TaskScreen screen;
    RowActions row(screen);
    const Task planned = screen.createTask(u"Planlı"_s, {.plannedDate = daysFromToday(2)});
    ASSERT_TRUE(screen.tasks().setStatus(*planned.id(), TaskStatus::planned).isSuccess());
    const Task series = screen.createSeriesTask(u"Her gün yürü"_s, daysFromToday(0));
    // The steps run in order and build on each other: the first task goes from planned to
    // completed and then to active, the occurrence from open to completed and back.
    const struct {
        const char *name;
        qint64 id;
        TaskStatus after;
    } steps[] = {
        {"a planned task is completed", *planned.id(), TaskStatus::completed},
        {"a completed task becomes active, not planned", *planned.id(), TaskStatus::active},
        {"an occurrence is completed", *series.id(), TaskStatus::completed},
        {"and reopened through the series", *series.id(), TaskStatus::active},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Hands over the task as stored at this moment. The copy from creation would still carry
        // the status from before the earlier steps.
        row.actions.toggle(screen.stored(step.id));
        EXPECT_EQ(screen.status(step.id), step.after);
    }
    EXPECT_EQ(screen.messages, QStringList());
}

TEST(TaskRowActions, DeferAndPrioritiseChangeTheTaskQuietly)
{
    TaskScreen screen;
    RowActions row(screen);
    const Task first = screen.createTask(u"Birinci"_s);
    const Task second = screen.createTask(u"İkinci"_s);
    // The starting order has to be known, or the comparison after the defer would prove nothing.
    ASSERT_LT(screen.stored(*first.id()).sortOrder(), screen.stored(*second.id()).sortOrder());

    // With the switch off a defer changes no order and, as the check at the end shows, gives no
    // message either.
    row.manual = false; // a search is typed or the order is not manual
    row.actions.defer(screen.stored(*first.id()));
    EXPECT_LT(screen.stored(*first.id()).sortOrder(), screen.stored(*second.id()).sortOrder());
    row.manual = true;
    row.actions.defer(screen.stored(*first.id()));
    // Deferring moves the first task behind the second by giving it the larger sort order.
    EXPECT_GT(screen.stored(*first.id()).sortOrder(), screen.stored(*second.id()).sortOrder());

    row.actions.togglePrioritized(screen.stored(*second.id()));
    EXPECT_TRUE(screen.stored(*second.id()).isPrioritized());
    row.actions.togglePrioritized(screen.stored(*second.id()));
    EXPECT_FALSE(screen.stored(*second.id()).isPrioritized());
    EXPECT_EQ(screen.messages, QStringList());
}

TEST(TaskRowActions, FailuresAreToldWithTheirLeadIn)
{
    TaskScreen screen;
    RowActions row(screen);
    // Serves two cases: its running timer makes the toggle fail, and having no series makes the
    // skip fail.
    const Task timed = screen.createTask(u"Ölçülen"_s);
    screen.files.startTimerOn(u"task"_s, *timed.id());
    const Task parent = screen.createTask(u"Ana"_s);
    const Task subtask = screen.createChild(parent, u"Alt"_s);
    // Built without an id, so the actions that need one have to refuse it.
    const Task unsaved(TaskFields{.title = u"Kaydedilmemiş"_s});
    const Task routineTask = screen.createRoutineTask(u"Esneme"_s);
    // Unlike the unsaved task this one has an id, but its row is gone. The message therefore names
    // the id.
    const Task gone = screen.deletedTask(u"Silinmiş"_s);
    const QString goneMessage = QString::number(*gone.id()) + u" kimlikli görev bulunamadı."_s;
    const struct {
        const char *name;
        std::function<void()> run;
        QString message;
    } cases[] = {
        {"toggle", [&] { row.actions.toggle(timed); }, u"Görev durumu güncellenemedi: "_s + kTimerRunning},
        {"defer of a routine's task", [&] { row.actions.defer(routineTask); },
         u"Görev ertelenemedi: Rutin görevi ertelenemiyor."_s},
        {"prioritise a task that is gone", [&] { row.actions.togglePrioritized(gone); },
         u"Öncelik güncellenemedi: "_s + goneMessage},
        {"skip without a series", [&] { row.actions.skipOverdue(timed); },
         u"Oluşumlar atlanamadı: Bu görev bir tekrar serisine bağlı değil."_s},
        {"tags of an unsaved task", [&] { row.actions.editTags(unsaved); },
         u"Etiketler kaydedilemedi: Görev kimliği bulunamadı."_s},
        {"edit of an unsaved task", [&] { row.actions.edit(unsaved); }, u"Görev güncellenemedi: Görev kimliği bulunamadı."_s},
        {"convert a subtask", [&] { row.actions.convertToRecurring(subtask); },
         u"Görev dönüştürülemedi: Alt görevler tekrarlı göreve dönüştürülemez."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both lists lets each case be compared with exactly one message and one
        // duration.
        screen.messages.clear();
        screen.durations.clear();
        c.run();
        QApplication::processEvents();
        EXPECT_EQ(screen.messages, QStringList({c.message}));
        EXPECT_EQ(screen.durations, std::vector({4000ms}));
        // The unsaved task and the subtask are refused before any editor opens, so no dialog is
        // left waiting.
        EXPECT_TRUE(screen.openDialogs().isEmpty());
    }
    // The refused toggle did not change the stored status.
    EXPECT_EQ(screen.status(*timed.id()), TaskStatus::active);
}

TEST(TaskRowActions, EditStoresTheDialogsTaskAndTellsOnlyAFailure)
{
    TaskScreen screen;
    RowActions row(screen);
    const Task task = screen.createTask(u"Rapor"_s);

    row.actions.edit(task);
    QDialog *dialog = screen.awaitDialog(u"task-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    // The blanks around the typed title are there on purpose: "  Rapor yaz " is stored as "Rapor
    // yaz".
    dialog->findChild<QLineEdit *>(u"task-edit-title"_s)->setText(u"  Rapor yaz "_s);
    TaskScreen::click(dialog, u"task-edit-save"_s);
    EXPECT_EQ(screen.stored(*task.id()).title(), u"Rapor yaz"_s);
    EXPECT_EQ(screen.messages, QStringList());

    // Starting the timer only now lets the first edit succeed. The second still opens its dialog,
    // and the refusal comes on saving.
    screen.files.startTimerOn(u"task"_s, *task.id());
    row.actions.edit(screen.stored(*task.id()));
    dialog = screen.awaitDialog(u"task-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(u"task-edit-title"_s)->setText(u"Başka"_s);
    TaskScreen::click(dialog, u"task-edit-save"_s);
    EXPECT_EQ(screen.messages, QStringList({u"Görev güncellenemedi: "_s + kTimerRunning}));
    // The refused save left the title of the first edit in place.
    EXPECT_EQ(screen.stored(*task.id()).title(), u"Rapor yaz"_s);
}

TEST(TaskRowActions, TrashAsksFirstAndTellsTheOutcome)
{
    // A dismissal is kept apart from a cancel because it goes through the Escape key and not
    // through a button, yet it must have the same outcome.
    enum class Answer { confirm, cancel, dismiss };
    const struct {
        const char *name;
        Answer answer;
        bool timerOnSubtask;
        bool archived;
        QStringList messages;
    } cases[] = {
        {"Çöp kutusuna taşı moves the tree", Answer::confirm, false, true, {u"Görev çöp kutusuna taşındı."_s}},
        {"Vazgeç moves nothing", Answer::cancel, false, false, {}},
        {"a dismissal moves nothing", Answer::dismiss, false, false, {}},
        {"a timer on a subtask refuses with the store's message alone", Answer::confirm, true, false, {kTimerRunning}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TaskScreen screen;
        RowActions row(screen);
        const Task parent = screen.createTask(u"Taşınma"_s);
        const Task child = screen.createChild(parent, u"Kutular"_s);
        // The timer runs on the subtask and not on the task being moved, so the refusal has to
        // take the whole tree into account.
        if (c.timerOnSubtask)
            screen.files.startTimerOn(u"task"_s, *child.id());

        row.actions.moveToTrash(parent);
        QDialog *dialog = screen.awaitDialog(u"task-trash-confirm-dialog"_s);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), u"Görev çöp kutusuna taşınsın mı?"_s);
        EXPECT_EQ(dialog->findChild<QLabel *>(u"task-trash-confirm-text"_s)->text(),
                  u"“Taşınma” ve alt görevleri çöp kutusuna taşınacak. Daha sonra geri döndürebilirsin."_s);
        EXPECT_EQ(dialog->findChild<QPushButton *>(u"task-trash-confirm-cancel"_s)->text(), u"Vazgeç"_s);
        EXPECT_EQ(dialog->findChild<QPushButton *>(u"task-trash-confirm-confirm"_s)->text(), u"Çöp kutusuna taşı"_s);
        // Limits the picture to one of the two confirming cases, and takes it before the answer
        // closes the dialog.
        if (c.answer == Answer::confirm && !c.timerOnSubtask) {
            EXPECT_TRUE(testing::saveScreenshot(*dialog, u"task-trash-confirmation"_s));
        }
        switch (c.answer) {
        case Answer::confirm:
            TaskScreen::click(dialog, u"task-trash-confirm-confirm"_s);
            break;
        case Answer::cancel:
            TaskScreen::click(dialog, u"task-trash-confirm-cancel"_s);
            break;
        case Answer::dismiss:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        QApplication::processEvents();
        EXPECT_TRUE(screen.openDialogs().isEmpty());
        // One expected status serves parent and child: either the tree moves as a whole or nothing
        // does.
        const TaskStatus expected = c.archived ? TaskStatus::archived : TaskStatus::active;
        EXPECT_EQ(screen.status(*parent.id()), expected);
        EXPECT_EQ(screen.status(*child.id()), expected);
        EXPECT_EQ(screen.messages, c.messages);
    }
}

TEST(TaskRowActions, CopyPutsTheTaskTextOnTheClipboard)
{
    TaskScreen screen;
    RowActions row(screen);
    // A description of blanks only is left out along with the empty line before it. Otherwise it
    // is trimmed and follows after an empty line. The two spaces inside the title stay as they
    // are.
    const struct {
        const char *description;
        const char *copied;
    } cases[] = {
        {"  \n ", "Rapor  yaz"},
        {"  ayrıntı \n", "Rapor  yaz\n\nayrıntı"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        screen.messages.clear();
        // This task was never stored, so the text must come from the object passed in and not from
        // the database.
        row.actions.copy(Task(TaskFields{.id = 5, .title = u"Rapor  yaz"_s, .description = QString::fromUtf8(c.description)}));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.copied));
        EXPECT_EQ(screen.messages, QStringList({u"Görev metni panoya kopyalandı."_s}));
    }
}

TEST(TaskRowActions, SkipOverdueSkipsThePastOccurrencesQuietly)
{
    TaskScreen screen;
    RowActions row(screen);
    // The occurrence lies three days back, which is what makes it overdue.
    const Task overdue = screen.createSeriesTask(u"Su iç"_s, daysFromToday(-3));
    row.actions.skipOverdue(overdue);
    EXPECT_EQ(screen.status(*overdue.id()), TaskStatus::archived);
    int open = 0;
    // Reads the rows of the series directly, because skipping may leave more than the task that
    // was passed in.
    for (const SqlRow &stored :
         screen.files.query(u"SELECT * FROM tasks WHERE recurrence_series_id = ?"_s, {*overdue.recurrenceSeriesId()})) {
        const Task occurrence = Task::fromDatabaseMap(stored);
        // Archived occurrences are the skipped ones. Only what is still open has to be dated today
        // or later.
        if (occurrence.status() == TaskStatus::archived)
            continue;
        ++open;
        EXPECT_GE(occurrence.recurrenceOccurrenceDate()->date(), QDate::currentDate());
    }
    EXPECT_EQ(open, 1) << "the series goes on from today";
    EXPECT_EQ(screen.messages, QStringList());
}

TEST(TaskRowActions, TheContextMenuRunsTheChosenAction)
{
    TaskScreen screen;
    RowActions row(screen);
    const Task task = screen.createTask(u"Menü"_s);
    // The menu is not returned by the action, so it is found as the active popup. The result of
    // the wait is not checked here, which is why callers assert on the pointer.
    const auto openMenu = [&] {
        row.actions.showContextMenu(task, screen.page->mapToGlobal(QPoint(120, 80)));
        QMenu *menu = nullptr;
        testing::waitUntil([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        });
        return menu;
    };
    // Separators are actions as well and would show up as empty labels.
    const auto labels = [](QMenu *menu) {
        QStringList shown;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                shown << action->text();
        return shown;
    };
    // Clicks at the entry's place in the menu instead of triggering the action, so the menu closes
    // as it does for a user. A label that is not there clicks nothing, and the check after it
    // fails.
    const auto choose = [](QMenu *menu, const QString &label) {
        for (QAction *action : menu->actions())
            if (action->text() == label)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    };

    // With the switch off the defer entry is missing from the exact list below; with it on, the
    // entry is offered.
    row.manual = false;
    QMenu *menu = openMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), u"task-menu"_s);
    // The position is given in global coordinates and becomes the menu's top left corner.
    EXPECT_EQ(menu->geometry().topLeft(), screen.page->mapToGlobal(QPoint(120, 80)));
    EXPECT_EQ(labels(menu), QStringList({u"Düzenle"_s, u"Tekrarlı göreve dönüştür"_s, u"Etiketler"_s,
                                         u"Metni kopyala"_s, u"Önceliklendir"_s, u"Çöp kutusuna taşı"_s}));
    choose(menu, u"Önceliklendir"_s);
    EXPECT_TRUE(screen.stored(*task.id()).isPrioritized());

    row.manual = true;
    menu = openMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(labels(menu).contains(u"Sona ertele"_s));
    choose(menu, u"Metni kopyala"_s);
    EXPECT_EQ(screen.messages, QStringList({u"Görev metni panoya kopyalandı."_s}));

    // The entries that ask first open their dialog.
    const struct {
        const char *label;
        const char *dialog;
    } asking[] = {
        {"Düzenle", "task-edit-dialog"},
        {"Tekrarlı göreve dönüştür", "task-recurrence-editor"},
        {"Etiketler", "task-tag-selector"},
        {"Çöp kutusuna taşı", "task-trash-confirm-dialog"},
    };
    // Each dialog is rejected, so the task stays unchanged and the next entry can be tried on it.
    for (const auto &entry : asking) {
        SCOPED_TRACE(entry.label);
        menu = openMenu();
        ASSERT_TRUE(menu);
        choose(menu, QString::fromUtf8(entry.label));
        QDialog *dialog = screen.awaitDialog(QString::fromLatin1(entry.dialog));
        ASSERT_TRUE(dialog);
        dialog->reject();
        QApplication::processEvents();
    }

    menu = openMenu();
    ASSERT_TRUE(menu);
    // Created while the menu is already open. The deferred task must still end up behind it, so
    // the end is worked out when the entry is chosen and not when the menu appears.
    const Task later = screen.createTask(u"Sonraki"_s);
    choose(menu, u"Sona ertele"_s);
    EXPECT_GT(screen.stored(*task.id()).sortOrder(), screen.stored(*later.id()).sortOrder());

    // Closed without a choice: nothing happens.
    menu = openMenu();
    ASSERT_TRUE(menu);
    // A QPointer turns null when its object is deleted, so the wait below proves that the closed
    // menu is freed and not just hidden.
    const QPointer<QMenu> closing = menu;
    menu->hide();
    EXPECT_TRUE(testing::waitUntil([&] { return closing.isNull(); }));
    // The one message is still that of the copy: prioritising, deferring and the rejected dialogs
    // added none.
    EXPECT_EQ(screen.messages.size(), 1);
    EXPECT_TRUE(screen.openDialogs().isEmpty());
}

TEST(TaskRowActions, ASeriesOccurrenceGoesToTheTrashThroughItsOwnQuestions)
{
    TaskScreen screen;
    RowActions row(screen);
    const Task occurrence = screen.createSeriesTask(u"Sulama"_s, daysFromToday(0));
    const Task timed = screen.createSeriesTask(u"Ölçülen"_s, daysFromToday(0));
    // Both tasks belong to a series, but only this one has a running timer, so the same answers
    // lead to a refusal.
    screen.files.startTimerOn(u"task"_s, *timed.id());
    const struct {
        const char *name;
        Task task;
        TaskStatus after;
        QStringList messages;
    } cases[] = {
        {"skipped without a success message", occurrence, TaskStatus::archived, {}},
        {"a refusal is told alone", timed, TaskStatus::active, {kTimerRunning}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screen.messages.clear();
        row.actions.moveToTrash(c.task);
        QDialog *chooser = screen.awaitDialog(u"recurrence-scope-chooser"_s);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(screen.openDialogs().size(), 1) << "the page asks nothing of its own";
        // Two answers are needed: first the scope, here this occurrence alone, and then the
        // confirmation in a second dialog.
        TaskScreen::click(chooser, u"recurrence-scope-single"_s);
        QDialog *question = screen.awaitDialog(u"task-series-archive-dialog"_s);
        ASSERT_TRUE(question);
        TaskScreen::click(question, u"task-series-archive-confirm"_s);
        EXPECT_EQ(screen.status(*c.task.id()), c.after);
        EXPECT_EQ(screen.messages, c.messages);
    }
}

TEST(TaskRowActions, RecurringTaskActionsTellOnlyFailures)
{
    TaskScreen screen;
    RowActions row(screen);
    const qint64 category = screen.files.insertCategory(u"İş"_s);
    const Task task = screen.createTask(u"Faturalar"_s);
    row.actions.convertToRecurring(task);
    QDialog *editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    // Saves the editor as it opened, so its starting values must already make a valid series.
    TaskScreen::click(editor, u"recurrence-save-button"_s);
    // The series id on the stored task shows that the existing task itself was converted.
    EXPECT_TRUE(testing::waitUntil([&] { return screen.stored(*task.id()).recurrenceSeriesId().has_value(); }));
    EXPECT_EQ(screen.messages, QStringList());

    // The category chosen in the editor is gone by the time it is saved: the store refuses.
    row.actions.createRecurring();
    editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    editor->findChild<QLineEdit *>(u"recurrence-title-field"_s)->setText(u"Haftalık toplantı"_s);
    auto *assignment = editor->findChild<QComboBox *>(u"recurrence-assignment"_s);
    assignment->setFocus();
    QTest::keyClick(assignment, Qt::Key_Down);
    // Makes sure that the key press really chose the category. Otherwise deleting it would not
    // matter and the save would not be refused.
    ASSERT_EQ(assignment->currentData().toString(), u"category:"_s + QString::number(category));
    // Deleted straight in the table while the editor still has it selected, so the failure can
    // only appear on saving.
    screen.files.execute(u"DELETE FROM categories WHERE id = ?"_s, {category});
    TaskScreen::click(editor, u"recurrence-save-button"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !screen.messages.isEmpty(); }));
    EXPECT_EQ(screen.messages,
              QStringList({u"Tekrarlı görev oluşturulamadı: categories/"_s + QString::number(category) + u" bulunamadı."_s}));
    // The one series comes from the conversion above, so the refused creation left no row behind.
    EXPECT_EQ(screen.files.count(u"SELECT COUNT(*) FROM task_recurrence_series"_s), 1);
}

TEST(TaskRowActions, ClosingTheDetailPageRefreshesTheTasksPageViews)
{
    TaskScreen screen;
    auto *tasksPage = new QWidget;
    auto *stack = new WorkspacePageStack(tasksPage, screen.page.get());
    // Adding the stack to the layout makes the screen's page its parent, so it is not deleted by
    // hand.
    screen.page->layout()->addWidget(stack);
    stack->show();
    // RowActions is bound to the screen's page. Here the actions need the page that lives in the
    // stack, because the detail page opens in that stack.
    TaskRowActions actions(tasksPage, screen.container, [] { return true; });
    const Task task = screen.createTask(u"Ayrıntılı"_s);

    QStringList seen;
    // The recorder writes to `seen`, which is destroyed before the screen, so it has to be removed
    // again at the end of the test.
    screen.container.setInvalidationRecorder([&](const InvalidationRecord &record) { seen << testing::describe(record); });
    actions.openDetails(task);
    EXPECT_TRUE(dynamic_cast<TaskDetailPage *>(stack->currentWidget()));
    QApplication::processEvents();
    // Asks only whether these three providers are among the refreshed ones; others may be recorded
    // too.
    const auto refreshed = [&] {
        return seen.contains(u"categoriesProvider"_s) && seen.contains(u"taskTimeTotalsProvider"_s)
               && seen.contains(u"focusTimeSnapshotProvider"_s);
    };
    EXPECT_FALSE(refreshed()) << "nothing is refreshed while the page is open";
    // Leaving the detail page is what sets off the refresh, and events are processed before it is
    // looked for.
    ASSERT_TRUE(stack->maybePop());
    QApplication::processEvents();
    EXPECT_EQ(stack->currentWidget(), tasksPage);
    EXPECT_TRUE(refreshed()) << seen.join(u", "_s).toStdString();
    screen.container.setInvalidationRecorder({});
}

} // namespace task_row_actions_test
} // namespace orvel
