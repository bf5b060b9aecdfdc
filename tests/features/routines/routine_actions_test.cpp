/*
 * Drives the routine card through its menu, dialogs, buttons and input fields, and checks what the
 * user is told and what is stored afterwards. A table holds the flows; each row gets a new Scene,
 * may first arrange a failure, then acts. Once the page has settled, the snack-bar messages are
 * compared with the expected list and a predicate checks the outcome. Failures come from a running
 * timer, from a trigger that refuses writes to a table, or from SQL run while a dialog is open,
 * which stands for another window. Scene seeds its rows through the harness before the page is
 * shown.
 */
#include "features/routines/routines_page_fixture.h"

#include "providers/shell/preference_providers.h"
#include "core/utils/date_key.h"
#include "features/shared/planner/routine_assignment_dropdown.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <functional>

namespace orvel::routine_actions_test {

using namespace routines_page_fixture;

// Must equal the shown message to the letter, because the loop shortens only messages that contain
// kRefusedWrite and compares the rest whole.
const QString kRunningTimer =
    u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s;

// One routine in the advanced view with a task today and a record of an hour ago.
struct Scene {
    RoutinesPageHarness screen;
    // Ids of the seeded rows, used in widget keys and SQL parameters. A seeding command that fails
    // records a test failure and leaves 0 here.
    qint64 routine = 0;
    qint64 work = 0;
    qint64 task = 0;
    qint64 record = 0;

    Scene()
    {
        // The category is only created, not assigned: the assignment flows rely on the routine
        // starting without one.
        work = screen.category("İş");
        routine = screen.routine("Su iç", {.completionTarget = 3});
        task = screen.task(routine, screen.today(), "Şişeyi doldur");
        const Instant now = screen.clocks.clock()().toLocal();
        // The record may not start before today's midnight. With the harness clock at noon it runs
        // from 11:00 to 11:10, which is 600 seconds.
        const Instant start = later(localMidnight(screen.today()), now.addSeconds(-3600));
        record = screen.record(routine, start, start.addSeconds(600));
        // Set before start(), so that the page is already in advanced mode when it is built.
        screen.container->controller(routineAdvancedModeProvider)->setAdvanced(true);
        screen.start(QSize(820, 1400));
    }

    RoutineCard *card() const { return screen.card(routine); }
    // Triggers the entry by its object name without opening the menu on screen. An unknown name
    // triggers nothing, so a typo shows up later, as a dialog that never appears. The assertion
    // leaves only this helper; the calling flow goes on.
    void menu(const char *action)
    {
        auto *list = screen.inCard<QWidget>(routine, "routine-menu")->findChild<QMenu *>(u"routine-menu-list"_s);
        ASSERT_TRUE(list);
        for (QAction *entry : list->actions())
            if (entry->objectName() == text(action))
                entry->trigger();
    }
    // This is a toggle: it starts the timer because none runs in a new scene. It takes the first
    // routine, which is the only one seeded, and needs start() to have loaded the list.
    void runTimer() { screen.timer()->toggleRoutine(screen.container->read(routinesProvider).value().front()); }
    qint64 completions()
    {
        // Without coalesce the sum over no rows would be NULL instead of 0. The locked repetition
        // flow blocks routine_completion_tokens, another table, and still expects 0 here: a
        // refused token must leave no completion behind.
        return screen.files.count(u"SELECT coalesce(sum(completion_count), 0) FROM routine_completions WHERE routine_id = ?"_s,
                                  {routine});
    }
    // Saves the routine's settings dialog after `change`, while another window writes `elsewhere` to the routine.
    void saveSettingsWhile(const QString &elsewhere, const std::function<void(QDialog *)> &change)
    {
        // The order matters: the dialog opens on the old values, then the row changes beneath it,
        // and only then is the dialog edited and saved. Writing first would let the dialog open on
        // the new values, and there would be no conflict to test. The SQL takes one parameter, the
        // routine id.
        menu("settings");
        QDialog *dialog = screen.dialog("routine-schedule-dialog");
        ASSERT_TRUE(dialog);
        screen.files.execute(elsewhere, {routine});
        change(dialog);
        screen.press(dialog, "routine-schedule-save");
    }
    // Renames the day task through its dialog while another window writes `elsewhere` to it.
    void renameTaskWhile(const QString &elsewhere, const QString &title)
    {
        // Same order as saveSettingsWhile: open, write elsewhere, edit, save. Here the parameter
        // of the SQL is the task id.
        screen.click("routine-task-edit", card());
        QDialog *dialog = screen.dialog("routine-task-edit-dialog");
        ASSERT_TRUE(dialog);
        screen.files.execute(elsewhere, {task});
        dialog->findChild<QLineEdit *>()->setText(title);
        screen.press(dialog, "routine-task-save");
    }
    Task storedTask()
    {
        // Reads the row from the database, not from the card, so a display that is merely up to
        // date cannot pass for a stored change. The row must exist, which is why the delete flows
        // count rows instead.
        return Task::fromDatabaseMap(screen.files.query(u"SELECT * FROM tasks WHERE id = ?"_s, {task}).front());
    }
};

// Each flow of the card with what it shows when it works and when the command refuses.
TEST(RoutineActions, EveryFlowReportsItsOutcomeInTheSnackBar)
{
    const struct Case {
        const char *what;
        // An empty function means that nothing is arranged; the loop tests for that before calling
        // it.
        std::function<void(Scene &)> arrange; // makes the command fail, or nothing
        std::function<void(Scene &)> act;
        // The exact messages in the order shown. An empty list demands silence, so an unexpected
        // message fails the case too.
        QStringList messages;
        std::function<bool(Scene &)> done;    // the stored outcome
    } cases[] = {
        {"delete routine", {},
         [](Scene &s) {
             s.menu("delete");
             s.screen.press(s.screen.dialog("routine-delete-dialog"), "routine-delete-confirm");
         },
         {u"Rutin silindi."_s},
         [](Scene &s) { return !s.card() && s.screen.files.count(u"SELECT count(*) FROM routines"_s) == 0; }},
        {"delete routine while its timer runs", [](Scene &s) { s.runTimer(); },
         [](Scene &s) {
             // The dialog opens even while the timer runs; the refusal comes after the
             // confirmation, and the card stays.
             s.menu("delete");
             s.screen.press(s.screen.dialog("routine-delete-dialog"), "routine-delete-confirm");
         },
         {kRunningTimer}, [](Scene &s) { return s.card() != nullptr; }},
        {"delete routine, then back out", {},
         [](Scene &s) {
             s.menu("delete");
             s.screen.press(s.screen.dialog("routine-delete-dialog"), "routine-delete-cancel");
         },
         {}, [](Scene &s) { return s.card() != nullptr; }},
        {"delete a time record", {},
         [](Scene &s) {
             s.screen.click("routine-records-toggle", s.card());
             // The delete button belongs to the opened record list, and click() demands a visible
             // widget, so the page has to settle after the toggle.
             s.screen.settle();
             s.screen.click("routine-record-delete", s.card());
             s.screen.press(s.screen.dialog("routine-time-entry-delete-dialog"), "routine-time-entry-delete-confirm");
         },
         {}, [](Scene &s) { return s.screen.files.count(u"SELECT count(*) FROM routine_time_entries"_s) == 0; }},
        {"delete a time record that is locked", [](Scene &s) { s.screen.refuseWrites("routine_time_entries", "DELETE"); },
         [](Scene &s) {
             // The trigger is made for DELETE, since refuseWrites blocks INSERT by default and
             // would let this deletion through.
             s.screen.click("routine-records-toggle", s.card());
             s.screen.settle();
             s.screen.click("routine-record-delete", s.card());
             s.screen.press(s.screen.dialog("routine-time-entry-delete-dialog"), "routine-time-entry-delete-confirm");
         },
         {kRefusedWrite}, [](Scene &s) { return s.screen.files.count(u"SELECT count(*) FROM routine_time_entries"_s) == 1; }},
        {"settings", {},
         [](Scene &s) {
             s.menu("settings");
             QDialog *dialog = s.screen.dialog("routine-schedule-dialog");
             ASSERT_TRUE(dialog);
             // A routine is seeded with all seven weekdays, so clicking day 7 turns it off and six
             // remain.
             s.screen.click(dialog->findChild<QWidget *>(u"routine-schedule-day-7"_s));
             s.screen.press(dialog, "routine-schedule-save");
         },
         {}, [](Scene &s) { return s.screen.container->read(routinesProvider).value().front().scheduledWeekdays().size() == 6; }},
        // Another window renames the routine while the dialog is open: the save keeps that name.
        {"settings over a rename elsewhere", {},
         [](Scene &s) {
             // The two edits touch different fields, the title elsewhere and the weekdays here, so
             // both must survive and no message is due.
             s.saveSettingsWhile(u"UPDATE routines SET title = 'Su için' WHERE id = ?"_s, [&](QDialog *dialog) {
                 s.screen.click(dialog->findChild<QWidget *>(u"routine-schedule-day-7"_s));
             });
         },
         {}, [](Scene &s) {
             const Routine stored = s.screen.container->read(routinesProvider).value().front();
             return stored.title() == u"Su için"_s && stored.scheduledWeekdays().size() == 6;
         }},
        {"settings over the same target changed elsewhere", {},
         [](Scene &s) {
             // Both sides change the same field. The dialog opened on 3, the other window wrote 5
             // and this one asks for 4: the save is refused and 5 stays.
             s.saveSettingsWhile(u"UPDATE routines SET completion_target = 5 WHERE id = ?"_s, [](QDialog *dialog) {
                 auto *target = dialog->findChild<QLineEdit *>(u"routine-schedule-repetitions"_s);
                 ASSERT_TRUE(target);
                 target->setText(u"4"_s);
             });
         },
         {u"Rutin başka yerde değişti. Güncel kaydı yeniden açın."_s},
         [](Scene &s) {
             return s.screen.files.count(u"SELECT completion_target FROM routines WHERE id = ?"_s, {s.routine}) == 5;
         }},
        {"settings while the timer runs", [](Scene &s) { s.runTimer(); },
         [](Scene &s) {
             s.menu("settings");
             // Saved without any edit, and the running timer is still reported. Only the message
             // is checked here.
             s.screen.press(s.screen.dialog("routine-schedule-dialog"), "routine-schedule-save");
         },
         {kRunningTimer}, [](Scene &) { return true; }},
        {"assign a category", {},
         [](Scene &s) {
             auto *dropdown = s.screen.inCard<RoutineAssignmentDropdown>(s.routine, "routine-assignment");
             ASSERT_TRUE(dropdown);
             // Entries are found by their value, "category:" and the id, and not by their text.
             // findData gives -1 when there is none.
             const int index = dropdown->findData(u"category:%1"_s.arg(s.work), RoutineAssignmentDropdown::valueRole);
             ASSERT_GE(index, 0);
             // Changing the current index in code does not emit activated, the signal of a user's
             // choice, so it is emitted here by hand.
             Q_EMIT dropdown->activated(index);
         },
         {}, [](Scene &s) { return s.screen.container->read(routinesProvider).value().front().categoryId() == s.work; }},
        {"assign while the timer runs", [](Scene &s) { s.runTimer(); },
         [](Scene &s) {
             auto *dropdown = s.screen.inCard<RoutineAssignmentDropdown>(s.routine, "routine-assignment");
             // The routine had no category before, so an empty categoryId afterwards proves that
             // the refused assignment stored nothing.
             Q_EMIT dropdown->activated(dropdown->findData(u"category:%1"_s.arg(s.work), RoutineAssignmentDropdown::valueRole));
         },
         {kRunningTimer}, [](Scene &s) { return !s.screen.container->read(routinesProvider).value().front().categoryId(); }},
        {"add a repetition", {}, [](Scene &s) { s.screen.click("routine-add-repetition", s.card()); }, {},
         [](Scene &s) { return s.completions() == 1; }},
        {"add a repetition that is locked", [](Scene &s) { s.screen.refuseWrites("routine_completion_tokens"); },
         [](Scene &s) { s.screen.click("routine-add-repetition", s.card()); }, {kRefusedWrite},
         [](Scene &s) { return s.completions() == 0; }},
        {"add a day task", {},
         [](Scene &s) {
             // The key of the input holds the routine id and the day, so it names the field of one
             // routine on one day.
             auto *field = s.screen.find<QLineEdit>(u"routine-task-input-%1-%2"_s.arg(s.routine).arg(dateKey(s.screen.today())));
             ASSERT_TRUE(field);
             // The outer spaces must be trimmed: the check looks for exactly 'Bardak al'.
             field->setText(u"  Bardak al "_s);
             QTest::keyClick(field, Qt::Key_Return);
         },
         {}, [](Scene &s) {
             // The field is looked up again because settling may have rebuilt the page. After a
             // successful add it must be empty for the next task.
             return s.screen.files.count(u"SELECT count(*) FROM tasks WHERE title = 'Bardak al' AND routine_id = ?"_s, {s.routine}) == 1
                    && s.screen.find<QLineEdit>(u"routine-task-input-%1-%2"_s.arg(s.routine).arg(dateKey(s.screen.today())))->text().isEmpty();
         }},
        {"add a day task that is locked", [](Scene &s) { s.screen.refuseWrites("tasks"); },
         [](Scene &s) {
             auto *field = s.screen.find<QLineEdit>(u"routine-task-input-%1-%2"_s.arg(s.routine).arg(dateKey(s.screen.today())));
             field->setText(u"Bardak al"_s);
             QTest::keyClick(field, Qt::Key_Return);
         },
         {kRefusedWrite}, [](Scene &s) {
             // After a refusal the typed text must still be in the field, so that the user can try
             // again without retyping it.
             return s.screen.find<QLineEdit>(u"routine-task-input-%1-%2"_s.arg(s.routine).arg(dateKey(s.screen.today())))->text()
                    == u"Bardak al"_s;
         }},
        {"tick a task", {}, [](Scene &s) { s.screen.click("routine-task-check", s.card()); }, {},
         [](Scene &s) { return s.storedTask().status() == TaskStatus::completed; }},
        {"tick a locked task", [](Scene &s) { s.screen.refuseWrites("tasks", "UPDATE"); },
         [](Scene &s) { s.screen.click("routine-task-check", s.card()); }, {kRefusedWrite},
         [](Scene &s) { return s.storedTask().status() == TaskStatus::active; }},
        {"rename a task", {},
         [](Scene &s) {
             s.screen.click("routine-task-edit", s.card());
             QDialog *dialog = s.screen.dialog("routine-task-edit-dialog");
             ASSERT_TRUE(dialog);
             dialog->findChild<QLineEdit *>()->setText(u"Sürahiyi doldur"_s);
             s.screen.press(dialog, "routine-task-save");
         },
         {}, [](Scene &s) { return s.storedTask().title() == u"Sürahiyi doldur"_s; }},
        // Regression: the rename of a task another window completed meanwhile opened it again.
        {"rename a task completed elsewhere", {},
         [](Scene &s) {
             // The title changes here and the status elsewhere, so the save must write the new
             // title and leave the status completed.
             s.renameTaskWhile(u"UPDATE tasks SET status = 'completed' WHERE id = ?"_s, u"Sürahiyi doldur"_s);
         },
         {}, [](Scene &s) {
             return s.storedTask().title() == u"Sürahiyi doldur"_s && s.storedTask().status() == TaskStatus::completed;
         }},
        {"rename a task renamed elsewhere", {},
         [](Scene &s) {
             // Three titles meet: the dialog opened on "Şişeyi doldur", the other window stored
             // "Bardağı doldur", and this one types "Sürahiyi doldur". The stored title wins and
             // the user is told to reopen the task.
             s.renameTaskWhile(u"UPDATE tasks SET title = 'Bardağı doldur' WHERE id = ?"_s, u"Sürahiyi doldur"_s);
         },
         {u"Görev başka yerde değişti. Güncel kaydı yeniden açın."_s},
         [](Scene &s) { return s.storedTask().title() == u"Bardağı doldur"_s; }},
        {"rename a locked task", [](Scene &s) { s.screen.refuseWrites("tasks", "UPDATE"); },
         [](Scene &s) {
             s.screen.click("routine-task-edit", s.card());
             QDialog *dialog = s.screen.dialog("routine-task-edit-dialog");
             dialog->findChild<QLineEdit *>()->setText(u"Sürahiyi doldur"_s);
             s.screen.press(dialog, "routine-task-save");
         },
         {kRefusedWrite}, [](Scene &s) { return s.storedTask().title() == u"Şişeyi doldur"_s; }},
        {"rename a locked task to its own title sends nothing", [](Scene &s) { s.screen.refuseWrites("tasks", "UPDATE"); },
         [](Scene &s) {
             s.screen.click("routine-task-edit", s.card());
             QDialog *dialog = s.screen.dialog("routine-task-edit-dialog");
             // Trimmed, this is the stored title, so no UPDATE may be sent. The trigger serves as
             // the detector: any such write would be refused and put a message in the list that
             // should be empty.
             dialog->findChild<QLineEdit *>()->setText(u"  Şişeyi doldur "_s);
             s.screen.press(dialog, "routine-task-save");
         },
         {}, [](Scene &) { return true; }},
        {"delete a task", {},
         [](Scene &s) {
             s.screen.click("routine-task-delete", s.card());
             // The button on the card and the confirming one in the dialog share this key; press()
             // searches only inside the dialog.
             s.screen.press(s.screen.dialog("routine-task-delete-dialog"), "routine-task-delete");
         },
         {}, [](Scene &s) { return s.screen.files.count(u"SELECT count(*) FROM tasks"_s) == 0; }},
        {"delete a locked task", [](Scene &s) { s.screen.refuseWrites("tasks", "DELETE"); },
         [](Scene &s) {
             s.screen.click("routine-task-delete", s.card());
             s.screen.press(s.screen.dialog("routine-task-delete-dialog"), "routine-task-delete");
         },
         {kRefusedWrite}, [](Scene &s) { return s.screen.files.count(u"SELECT count(*) FROM tasks"_s) == 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene per case brings its own database and timer, so triggers and running timers
        // do not reach the next case.
        Scene scene;
        if (c.arrange)
            c.arrange(scene);
        c.act(scene);
        // Some flows end in a plain click, which does not wait, so the page settles here before
        // messages and rows are read.
        scene.screen.settle();
        QStringList shown;
        // A refused write may be shown with more text around it, so it is cut to the common
        // sentence before comparing.
        for (const QString &message : scene.screen.messages)
            shown << (message.contains(kRefusedWrite) ? kRefusedWrite : message);
        EXPECT_EQ(shown, c.messages);
        EXPECT_TRUE(c.done(scene));
    }
}

} // namespace orvel::routine_actions_test
