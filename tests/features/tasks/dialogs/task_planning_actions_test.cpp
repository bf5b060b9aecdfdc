/*
 * Drives the dialog flows that edit, archive, convert, create and tag tasks, plus the skip of
 * overdue occurrences, against a test database. A flow is started on a TaskScreen, may leave a
 * dialog open, and reports through a PlanningAnswer callback that an Answer records. The tests
 * then work the dialogs by object name and compare the answer with the stored rows and, in places,
 * with the dialogs still open. An answer without text comes both after a save that worked and
 * after a cancel, so it takes the stored rows to tell these two apart.
 */
#include "features/tasks/dialogs/task_planning_actions.h"
#include "features/shared/planner/task_skip_overdue.h"

#include "task_planning_actions_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_planning_actions_test {

// What a flow answered, once it has.
struct Answer {
    // The lambda keeps a pointer to this Answer, so the object must stay in place until the flow
    // has answered; the tests declare it before starting the flow and wait in the same scope.
    PlanningAnswer callback()
    {
        return [this](std::optional<QString> message) {
            ++count;
            text = std::move(message);
        };
    }
    // Returns on the first answer and does not notice a second one, which is why several tests
    // compare count with 1 afterwards.
    bool await() const { return testing::waitUntil([&] { return count > 0; }); }

    // Tells an answer without a message from no answer yet, since text is empty in both cases.
    int count = 0;
    std::optional<QString> text;
};

using Flow = std::function<void(TaskScreen &, const Task &, PlanningAnswer)>;

const Flow kEditFlow = [](TaskScreen &s, const Task &t, PlanningAnswer a) {
    editTaskWithPlanning(s.page.get(), s.container, t, std::move(a));
};
const Flow kArchiveFlow = [](TaskScreen &s, const Task &t, PlanningAnswer a) {
    archiveTaskWithPlanning(s.page.get(), s.container, t, std::move(a));
};
const Flow kConvertFlow = [](TaskScreen &s, const Task &t, PlanningAnswer a) {
    convertTaskToRecurring(s.page.get(), s.container, t, std::move(a));
};
const Flow kTagsFlow = [](TaskScreen &s, const Task &t, PlanningAnswer a) {
    editTaskTags(s.page.get(), s.container, t, std::move(a));
};

// Runs tasks that a flow must turn down and expects the message through the callback with no
// dialog opened. Where a task breaks two rules, the message shows which one is checked first:
// series before subtask, subtask before routine.
TEST(TaskPlanningActions, RefuseBeforeAnyDialog)
{
    TaskScreen screen;
    const Task parent = screen.createTask(u"Ana"_s);
    const Task subtask = screen.createChild(parent, u"Alt"_s);
    const Task routineTask = screen.createRoutineTask(u"Esneme"_s);
    const Task series = screen.createSeriesTask(u"Yürü"_s, daysFromToday(0));
    // Has a series id but no id of its own. Converting it must report the missing id and not the
    // series, so the id is checked before the series rule.
    const Task unsaved(TaskFields{.title = u"Kaydedilmemiş"_s, .recurrenceSeriesId = 4});
    // The stored row has no series; 999 is set on the copy alone and matches no series row, which
    // makes the lookup of the series fail.
    const Task lostSeries = screen.stored(*parent.id()).copyWith({.recurrenceSeriesId = 999});
    // Planned for day 5 and due on day 3: the rule would start on the planned day, leaving the due
    // day two days before it. The due date is set on the copy in memory and is not stored.
    const Task dueBeforePlanned = screen.createTask(u"Geç"_s, {.plannedDate = daysFromToday(5)})
                                      .copyWith({.dueDate = daysFromToday(3)});
    const struct {
        const char *name;
        const Flow &flow;
        Task task;
        const char *message;
    } cases[] = {
        {"edit without id", kEditFlow, unsaved, "Görev kimliği bulunamadı."},
        {"edit of a series that is gone", kEditFlow, lostSeries, "Tekrar serisi bulunamadı."},
        {"archive without id", kArchiveFlow, unsaved, "Görev kimliği bulunamadı."},
        {"tags without id", kTagsFlow, unsaved, "Görev kimliği bulunamadı."},
        {"convert without id", kConvertFlow, unsaved, "Görev kimliği bulunamadı."},
        {"convert a series task", kConvertFlow, series, "Görev zaten bir tekrar serisine bağlı."},
        {"convert a subtask", kConvertFlow, subtask, "Alt görevler tekrarlı göreve dönüştürülemez."},
        {"convert a routine's task", kConvertFlow, routineTask, "Rutin görevleri tekrarlı göreve dönüştürülemez."},
        {"a series subtask is refused for its series first", kConvertFlow, subtask.copyWith({.recurrenceSeriesId = 4}),
         "Görev zaten bir tekrar serisine bağlı."},
        {"a routine's subtask is refused as a subtask first", kConvertFlow,
         Task(TaskFields{.id = 90, .title = u"Alt rutin"_s, .parentId = 1, .routineId = 2}),
         "Alt görevler tekrarlı göreve dönüştürülemez."},
        {"convert a task due before its start", kConvertFlow, dueBeforePlanned,
         "Görevin son tarihi tekrar başlangıcından önce olamaz."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        c.flow(screen, c.task, answer.callback());
        ASSERT_TRUE(answer.await());
        // Gives a late second answer or a late dialog a turn of the event loop to appear before
        // both are ruled out.
        QApplication::processEvents();
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.text, QString::fromUtf8(c.message));
        EXPECT_TRUE(screen.openDialogs().isEmpty());
    }
    // The one series is the one createSeriesTask made for the table, so no refused conversion left
    // another behind.
    EXPECT_EQ(screen.files.count(u"SELECT COUNT(*) FROM task_recurrence_series"_s), 1);
    EXPECT_EQ(screen.messages, QStringList()) << "no flow shows a message itself";
}

// Without a series there is no scope to choose: the flow archives and answers inside the call, so
// count is checked right after it without waiting.
TEST(TaskPlanningActions, ArchiveOfATaskWithoutSeriesAsksNothing)
{
    TaskScreen screen;
    const Task task = screen.createTask(u"Eski"_s);
    const Task timed = screen.createTask(u"Ölçülen"_s);
    screen.files.startTimerOn(u"task"_s, *timed.id());

    Answer archived;
    archiveTaskWithPlanning(screen.page.get(), screen.container, task, archived.callback());
    EXPECT_EQ(archived.count, 1);
    EXPECT_EQ(archived.text, std::nullopt);
    EXPECT_EQ(screen.status(*task.id()), TaskStatus::archived);

    Answer refused;
    archiveTaskWithPlanning(screen.page.get(), screen.container, timed, refused.callback());
    EXPECT_EQ(refused.text,
              u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);
    EXPECT_EQ(screen.status(*timed.id()), TaskStatus::active);
    QApplication::processEvents();
    EXPECT_TRUE(screen.openDialogs().isEmpty());
}

// Runs the edit dialog three times on one task: cancelled, saved, and saved after its view is
// gone. The title in the database after each run shows whether the dialog's text was stored.
TEST(TaskPlanningActions, EditOfATaskWithoutSeriesStoresTheDialogsTask)
{
    TaskScreen screen;
    const Task task = screen.createTask(u"Taslak"_s);

    Answer cancelled;
    editTaskWithPlanning(screen.page.get(), screen.container, task, cancelled.callback());
    QDialog *dialog = screen.awaitDialog(u"task-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(u"task-edit-title"_s)->setText(u"Vazgeçilen"_s);
    TaskScreen::click(dialog, u"task-edit-cancel"_s);
    // The click helper runs pending events before it returns, so the answer is expected here
    // without a wait.
    EXPECT_EQ(cancelled.count, 1);
    EXPECT_EQ(cancelled.text, std::nullopt);
    EXPECT_EQ(screen.stored(*task.id()).title(), u"Taslak"_s);

    Answer saved;
    editTaskWithPlanning(screen.page.get(), screen.container, task, saved.callback());
    dialog = screen.awaitDialog(u"task-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(u"task-edit-title"_s)->setText(u"Son hâli"_s);
    TaskScreen::click(dialog, u"task-edit-save"_s);
    EXPECT_EQ(saved.count, 1);
    EXPECT_EQ(saved.text, std::nullopt);
    EXPECT_EQ(screen.stored(*task.id()).title(), u"Son hâli"_s);

    // A dialog that closes after its view is gone stores nothing.
    auto *view = new QWidget(screen.page.get());
    Answer orphaned;
    // Reads the task afresh, because the saved run changed the row and the older object still
    // holds the title Taslak.
    editTaskWithPlanning(view, screen.container, screen.stored(*task.id()), orphaned.callback());
    dialog = screen.awaitDialog(u"task-edit-dialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit *>(u"task-edit-title"_s)->setText(u"Yetim"_s);
    // The dialog is clicked after this line, so it must not die with view. The flow still has to
    // answer once, without text, and leave the title Son hâli in place.
    delete view;
    TaskScreen::click(dialog, u"task-edit-save"_s);
    EXPECT_EQ(orphaned.count, 1);
    EXPECT_EQ(orphaned.text, std::nullopt);
    EXPECT_EQ(screen.stored(*task.id()).title(), u"Son hâli"_s);
}

// skipOverdueRecurringTask takes no view and no callback: it returns the message directly, or
// nullopt when the skip went through.
TEST(TaskPlanningActions, SkipOverdueNeedsASeriesAndAsksNothing)
{
    TaskScreen screen;
    const Task plain = screen.createTask(u"Tek"_s);
    EXPECT_EQ(skipOverdueRecurringTask(screen.container, plain), u"Bu görev bir tekrar serisine bağlı değil."_s);
    const Task overdue = screen.createSeriesTask(u"Oku"_s, daysFromToday(-2));
    EXPECT_EQ(skipOverdueRecurringTask(screen.container, overdue), std::nullopt);
    EXPECT_EQ(screen.status(*overdue.id()), TaskStatus::archived);
    EXPECT_TRUE(screen.openDialogs().isEmpty());
}

// Walks the cases through the editor, then the scope chooser, and checks which titles changed. The
// chosen scope decides whether the edited rule is compared with the occurrence's day at all; a
// miss is reported after the choice and neither title changes.
TEST(TaskPlanningActions, EditOfASeriesTaskChecksTheNewRuleUnlessOnlyThisOccurrenceChanges)
{
    const QString kRuleMiss = u"Yeni tekrar kuralı, düzenlenen oluşum gününü içermeli."_s;
    enum class Scope { none, single, future, all };
    const struct {
        const char *name;
        bool saveEditor;
        bool startTomorrow; // the new rule no longer holds today's occurrence
        Scope scope;
        std::optional<QString> answer;
        bool occurrenceRenamed;
        bool seriesRenamed;
    } cases[] = {
        {"the editor cancelled", false, false, Scope::none, std::nullopt, false, false},
        {"the scope chooser dismissed", true, false, Scope::none, std::nullopt, false, false},
        {"Yalnız bu sends no rule, so the day is not checked", true, true, Scope::single, std::nullopt, true, false},
        {"Bu ve sonrası with a rule that misses the day", true, true, Scope::future, kRuleMiss, false, false},
        {"Tüm seri with a rule that misses the day", true, true, Scope::all, kRuleMiss, false, false},
        {"Tüm seri with a rule that holds the day", true, false, Scope::all, std::nullopt, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window and database for each case, since a saved edit changes the series that
        // the next case would start from.
        TaskScreen screen;
        const Task occurrence = screen.createSeriesTask(u"Yürüyüş"_s, daysFromToday(0));
        const auto seriesTitle = [&] {
            return screen.files.value(u"SELECT title FROM task_recurrence_series WHERE id = ?"_s,
                                      {*occurrence.recurrenceSeriesId()}).toText();
        };
        Answer answer;
        editTaskWithPlanning(screen.page.get(), screen.container, occurrence, answer.callback());
        QDialog *editor = screen.awaitDialog(u"task-recurrence-editor"_s);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->windowTitle(), u"Tekrarı düzenle"_s);
        EXPECT_EQ(editor->findChild<QLineEdit *>(u"recurrence-title-field"_s)->text(), u"Yürüyüş"_s);
        if (!c.saveEditor) {
            TaskScreen::click(editor, u"recurrence-cancel-button"_s);
        } else {
            editor->findChild<QLineEdit *>(u"recurrence-title-field"_s)->setText(u"Koşu"_s);
            // Moves the start to tomorrow. Today's occurrence then lies before the rule's first
            // day, which is the miss that the future and all scopes report.
            if (c.startTomorrow)
                TaskScreen::pickDay(editor, u"recurrence-start-button"_s, QDate::currentDate().addDays(1));
            TaskScreen::click(editor, u"recurrence-save-button"_s);
            QDialog *chooser = screen.awaitDialog(u"recurrence-scope-chooser"_s);
            ASSERT_TRUE(chooser);
            EXPECT_EQ(chooser->windowTitle(), u"Düzenleme kapsamı"_s);
            switch (c.scope) {
            case Scope::none:
                chooser->reject();
                break;
            case Scope::single:
                TaskScreen::click(chooser, u"recurrence-scope-single"_s);
                break;
            case Scope::future:
                TaskScreen::click(chooser, u"recurrence-scope-future"_s);
                break;
            case Scope::all:
                TaskScreen::click(chooser, u"recurrence-scope-all"_s);
                break;
            }
        }
        ASSERT_TRUE(answer.await());
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.text, c.answer);
        // With single the occurrence gets the new title and the series keeps Yürüyüş; with all and
        // a fitting rule both change. In the two cases with a missed rule neither does, although
        // the editor was saved.
        EXPECT_EQ(screen.stored(*occurrence.id()).title(), c.occurrenceRenamed ? u"Koşu"_s : u"Yürüyüş"_s);
        EXPECT_EQ(seriesTitle(), c.seriesRenamed ? u"Koşu"_s : u"Yürüyüş"_s);
        EXPECT_TRUE(screen.openDialogs().isEmpty());
    }
}

// The flow asks twice: first for the scope, then for a confirmation whose text depends on the
// scope. Leaving either dialog ends it without a message and keeps the occurrence active.
TEST(TaskPlanningActions, ArchiveOfASeriesTaskAsksForTheScopeAndConfirms)
{
    enum class Scope { none, single, future, all };
    // The value none means that no question is expected, as the scope chooser was dismissed;
    // dismiss means that the question opens and is closed with Escape.
    enum class Confirm { none, yes, no, dismiss };
    const struct {
        const char *name;
        Scope scope;
        Confirm confirm;
        const char *question;
        // The timer is started before the flow, yet both dialogs still open: the refusal comes
        // after Uygula, not before the first question.
        bool timerOnIt;
        std::optional<QString> answer;
        bool archived;
    } cases[] = {
        {"the scope chooser dismissed", Scope::none, Confirm::none, nullptr, false, std::nullopt, false},
        {"Vazgeç in the question", Scope::single, Confirm::no, "Yalnız bu oluşum atlanacak ve sıradaki oluşum açılacak.",
         false, std::nullopt, false},
        {"the question dismissed", Scope::future, Confirm::dismiss, "Bu oluşum ve sonrasındaki seri durdurulacak.", false,
         std::nullopt, false},
        {"Uygula skips this occurrence", Scope::single, Confirm::yes,
         "Yalnız bu oluşum atlanacak ve sıradaki oluşum açılacak.", false, std::nullopt, true},
        {"Uygula stops the series from here", Scope::future, Confirm::yes, "Bu oluşum ve sonrasındaki seri durdurulacak.",
         false, std::nullopt, true},
        {"Uygula archives the open rest", Scope::all, Confirm::yes,
         "Serinin tamamlanmamış kısmı arşivlenecek. Tamamlanan geçmiş korunacak.", false, std::nullopt, true},
        {"a running timer refuses", Scope::all, Confirm::yes,
         "Serinin tamamlanmamış kısmı arşivlenecek. Tamamlanan geçmiş korunacak.", true,
         u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TaskScreen screen;
        const Task occurrence = screen.createSeriesTask(u"Sulama"_s, daysFromToday(0));
        if (c.timerOnIt)
            screen.files.startTimerOn(u"task"_s, *occurrence.id());
        Answer answer;
        archiveTaskWithPlanning(screen.page.get(), screen.container, occurrence, answer.callback());
        QDialog *chooser = screen.awaitDialog(u"recurrence-scope-chooser"_s);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->windowTitle(), u"Atlama veya arşivleme kapsamı"_s);
        // Scope::none also falls through to the last name; that case rejects the chooser and
        // leaves the name unused.
        const char *scopeButton = c.scope == Scope::single   ? "recurrence-scope-single"
                                  : c.scope == Scope::future ? "recurrence-scope-future"
                                                             : "recurrence-scope-all";
        if (c.scope == Scope::none)
            chooser->reject();
        else
            TaskScreen::click(chooser, QString::fromLatin1(scopeButton));
        if (c.confirm != Confirm::none) {
            QDialog *question = screen.awaitDialog(u"task-series-archive-dialog"_s);
            ASSERT_TRUE(question);
            EXPECT_EQ(question->windowTitle(), u"Tekrarlı görev arşivlensin mi?"_s);
            EXPECT_EQ(question->findChild<QLabel *>(u"task-series-archive-text"_s)->text(), QString::fromUtf8(c.question));
            EXPECT_EQ(question->findChild<QPushButton *>(u"task-series-archive-cancel"_s)->text(), u"Vazgeç"_s);
            EXPECT_EQ(question->findChild<QPushButton *>(u"task-series-archive-confirm"_s)->text(), u"Uygula"_s);
            if (c.confirm == Confirm::yes)
                TaskScreen::click(question, u"task-series-archive-confirm"_s);
            else if (c.confirm == Confirm::no)
                TaskScreen::click(question, u"task-series-archive-cancel"_s);
            else
                QTest::keyClick(question, Qt::Key_Escape);
        }
        ASSERT_TRUE(answer.await());
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.text, c.answer);
        EXPECT_EQ(screen.status(*occurrence.id()), c.archived ? TaskStatus::archived : TaskStatus::active);
        QApplication::processEvents();
        EXPECT_TRUE(screen.openDialogs().isEmpty());
    }
}

// Follows a task without a planned day, then one with it, then one whose view is deleted. The
// stored occurrence day shows where the rule starts: today for the first, the planned day for the
// second.
TEST(TaskPlanningActions, ConvertStartsTheRuleOnThePlannedDayOrToday)
{
    TaskScreen screen;
    const Task created = screen.createTask(u"Faturalar"_s);
    const Task unplanned = created.copyWith({.dueDate = daysFromToday(2)});
    ASSERT_TRUE(screen.tasks().update(unplanned, created).isSuccess());

    Answer cancelled;
    convertTaskToRecurring(screen.page.get(), screen.container, unplanned, cancelled.callback());
    QDialog *editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), u"Tekrarlı göreve dönüştür"_s);
    TaskScreen::click(editor, u"recurrence-cancel-button"_s);
    ASSERT_TRUE(cancelled.await());
    EXPECT_EQ(cancelled.text, std::nullopt);
    EXPECT_EQ(screen.stored(*unplanned.id()).recurrenceSeriesId(), std::nullopt);

    Answer converted;
    convertTaskToRecurring(screen.page.get(), screen.container, unplanned, converted.callback());
    editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    // The due day two days after today becomes an offset of two from the rule's first day.
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"recurrence-due-offset-field"_s)->text(), u"2"_s);
    TaskScreen::click(editor, u"recurrence-save-button"_s);
    ASSERT_TRUE(converted.await());
    EXPECT_EQ(converted.text, std::nullopt);
    const Task stored = screen.stored(*unplanned.id());
    // The row is read by the task's old id, so the conversion must link that same row to the
    // series rather than replace it with a new one.
    ASSERT_TRUE(stored.recurrenceSeriesId());
    EXPECT_EQ(stored.recurrenceOccurrenceDate()->date(), QDate::currentDate());
    EXPECT_EQ(stored.dueDate()->date(), QDate::currentDate().addDays(2));

    // There is no due date here. The rule's first day is the planned one, so the occurrence lands
    // four days from today.
    const Task planned = screen.createTask(u"Kira"_s, {.plannedDate = daysFromToday(4)});
    Answer fromPlanned;
    convertTaskToRecurring(screen.page.get(), screen.container, planned, fromPlanned.callback());
    editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    TaskScreen::click(editor, u"recurrence-save-button"_s);
    ASSERT_TRUE(fromPlanned.await());
    EXPECT_EQ(fromPlanned.text, std::nullopt);
    EXPECT_EQ(screen.stored(*planned.id()).recurrenceOccurrenceDate()->date(), QDate::currentDate().addDays(4));

    // An editor that closes after its view is gone converts nothing.
    const Task other = screen.createTask(u"Sigorta"_s);
    auto *view = new QWidget(screen.page.get());
    Answer orphaned;
    convertTaskToRecurring(view, screen.container, other, orphaned.callback());
    editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    // The editor has to outlive the view, as it is clicked next. Save must still bring the answer,
    // with no text, and the task must stay without a series.
    delete view;
    TaskScreen::click(editor, u"recurrence-save-button"_s);
    ASSERT_TRUE(orphaned.await());
    EXPECT_EQ(orphaned.text, std::nullopt);
    EXPECT_EQ(screen.stored(*other.id()).recurrenceSeriesId(), std::nullopt);
}

// Opens the editor for a task that does not exist yet, so the flow takes no task. Escape must
// leave the series table empty; Save must add one series and its task.
TEST(TaskPlanningActions, CreateStoresANewSeriesOnlyWhenSaved)
{
    TaskScreen screen;
    const auto seriesCount = [&] { return screen.files.count(u"SELECT COUNT(*) FROM task_recurrence_series"_s); };

    Answer cancelled;
    createRecurringTask(screen.page.get(), screen.container, cancelled.callback());
    QDialog *editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), u"Tekrarlı görev"_s);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(cancelled.await());
    EXPECT_EQ(cancelled.text, std::nullopt);
    EXPECT_EQ(seriesCount(), 0);

    Answer created;
    createRecurringTask(screen.page.get(), screen.container, created.callback());
    editor = screen.awaitDialog(u"task-recurrence-editor"_s);
    ASSERT_TRUE(editor);
    editor->findChild<QLineEdit *>(u"recurrence-title-field"_s)->setText(u"Su iç"_s);
    TaskScreen::click(editor, u"recurrence-save-button"_s);
    ASSERT_TRUE(created.await());
    EXPECT_EQ(created.text, std::nullopt);
    EXPECT_EQ(seriesCount(), 1);
    // Looks for the title together with a series link, so a plain task of that name would not
    // pass. One row is expected: saving opens a single occurrence.
    EXPECT_EQ(screen.files.count(u"SELECT COUNT(*) FROM tasks WHERE title = 'Su iç' AND recurrence_series_id IS NOT NULL"_s),
              1);
}

// The sync ids of the tags linked to a task, as stored.
std::set<QString> linkedTags(TaskScreen &screen, qint64 taskId)
{
    // A set drops the row order, so the result can be compared with the ticked tags without an
    // ORDER BY in the query.
    std::set<QString> linked;
    for (const SqlRow &row : screen.files.query(
             u"SELECT tags.sync_id FROM task_tag_links JOIN tags ON tags.id = task_tag_links.tag_id WHERE task_id = ?"_s,
             {taskId}))
        linked.insert(row.text(u"sync_id"_s));
    return linked;
}

std::set<QString> storedTagNames(TaskScreen &screen)
{
    std::set<QString> names;
    for (const SqlRow &row : screen.files.query(u"SELECT name FROM tags"_s))
        names.insert(row.text(u"name"_s));
    return names;
}

// The sync ids the selector shows ticked.
std::set<QString> tickedTags(QDialog *selector)
{
    // The sync id is what follows the prefix in the object name: task-tag-option-tag-acil-copy
    // gives tag-acil-copy. Hidden boxes are left out, because a rebuilt list can still hold its
    // old rows until they are deleted.
    std::set<QString> ticked;
    for (QCheckBox *box : selector->findChildren<QCheckBox *>())
        if (box->objectName().startsWith(u"task-tag-option-"_s) && box->isVisible() && box->isChecked())
            ticked.insert(box->objectName().mid(QStringLiteral("task-tag-option-").size()));
    return ticked;
}

// Opens the selector three times on one task: saved, cancelled, and saved after the task is
// deleted. Creating and merging tags write to the database straight away, while ticks take effect
// with Save, so cancelling drops the ticks but not the new tags.
TEST(TaskPlanningActions, TagsAreChosenWithTagsMadeAndMergedOnTheWay)
{
    TaskScreen screen;
    TaskOrganizationCommands &tags = *screen.container.read(taskOrganizationCommandsProvider);
    const TaskTag urgent = tags.createTag(u"Acil"_s).value();
    const TaskTag work = tags.createTag(u"İş"_s).value();
    // A second "acil" as another device's sync would bring it.
    screen.files.execute(u"INSERT INTO tags (name, normalized_name, sort_order, created_at, updated_at, sync_id) "
                         "VALUES ('acil', 'acil', 9, '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z', "
                         "'tag-acil-copy')"_s);
    const Task task = screen.createTask(u"Rapor"_s);
    ASSERT_TRUE(tags.setTaskTags(*task.id(), {urgent.syncId()}).isSuccess());

    Answer chosen;
    editTaskTags(screen.page.get(), screen.container, task, chosen.callback());
    QDialog *selector = screen.awaitDialog(u"task-tag-selector"_s);
    ASSERT_TRUE(selector);
    EXPECT_EQ(tickedTags(selector), std::set<QString>({urgent.syncId()}));

    // Made at once, before the selection is applied.
    selector->findChild<QLineEdit *>(u"task-tag-create-field"_s)->setText(u"Planlama"_s);
    TaskScreen::click(selector, u"task-tag-create-button"_s);
    // Reads the table while the selector is still open, which shows that the new tag does not wait
    // for Save.
    EXPECT_TRUE(testing::waitUntil([&] { return storedTagNames(screen).count(u"Planlama"_s) == 1; }));

    // Merged at once into the survivor the user picks.
    TaskScreen::click(selector, u"task-tag-merge-acil"_s);
    QDialog *merge = screen.awaitDialog(u"task-tag-merge-dialog"_s);
    ASSERT_TRUE(merge);
    // Keeps the copy and gives up urgent, the tag that the task is linked to, so the merge has to
    // deal with an existing link.
    TaskScreen::click(merge, u"task-tag-survivor-tag-acil-copy"_s);
    TaskScreen::click(merge, u"task-tag-confirm-merge-button"_s);
    EXPECT_TRUE(testing::waitUntil([&] {
        return screen.files.count(u"SELECT COUNT(*) FROM tags WHERE sync_id = ?"_s, {urgent.syncId()}) == 0;
    }));
    EXPECT_EQ(screen.files.count(u"SELECT COUNT(*) FROM tags WHERE sync_id = 'tag-acil-copy'"_s), 1);

    TaskScreen::click(selector, u"task-tag-option-"_s + work.syncId());
    // Takes the ticks from the screen rather than from a fixed list, since the merge and the new
    // tag may have changed them as well. The stored links must then equal this set.
    const std::set<QString> applied = tickedTags(selector);
    EXPECT_TRUE(applied.count(work.syncId()));
    TaskScreen::click(selector, u"task-tag-save-button"_s);
    ASSERT_TRUE(chosen.await());
    EXPECT_EQ(chosen.text, std::nullopt);
    EXPECT_EQ(linkedTags(screen, *task.id()), applied);

    // Vazgeç keeps the links; a tag made meanwhile stays.
    Answer cancelled;
    editTaskTags(screen.page.get(), screen.container, task, cancelled.callback());
    selector = screen.awaitDialog(u"task-tag-selector"_s);
    ASSERT_TRUE(selector);
    EXPECT_EQ(tickedTags(selector), applied);
    // The tag in work is part of applied, so this click unticks it. Cancel has to throw that away
    // and leave the links equal to applied.
    TaskScreen::click(selector, u"task-tag-option-"_s + work.syncId());
    selector->findChild<QLineEdit *>(u"task-tag-create-field"_s)->setText(u"Okuma"_s);
    TaskScreen::click(selector, u"task-tag-create-button"_s);
    EXPECT_TRUE(testing::waitUntil([&] { return storedTagNames(screen).count(u"Okuma"_s) == 1; }));
    TaskScreen::click(selector, u"task-tag-cancel-button"_s);
    ASSERT_TRUE(cancelled.await());
    EXPECT_EQ(cancelled.text, std::nullopt);
    EXPECT_EQ(linkedTags(screen, *task.id()), applied);

    // The links of a task that is gone by the time the selection is applied.
    Answer refused;
    editTaskTags(screen.page.get(), screen.container, task, refused.callback());
    selector = screen.awaitDialog(u"task-tag-selector"_s);
    ASSERT_TRUE(selector);
    // Removes the row behind the open selector. The task object keeps its id, so the missing row
    // comes to light when Save applies the selection, and the flow answers with a message.
    screen.files.execute(u"DELETE FROM tasks WHERE id = ?"_s, {*task.id()});
    TaskScreen::click(selector, u"task-tag-save-button"_s);
    ASSERT_TRUE(refused.await());
    EXPECT_EQ(refused.text, u"Görev veya Sync kimliği bulunamadı."_s);
}

} // namespace task_planning_actions_test
} // namespace orvel
