/*
 * Drives the today page with real mouse clicks and checks three places afterwards: the stored
 * rows, the widgets shown and the snack-bar messages recorded. A test seeds data, calls start(),
 * clicks, and calls settle() before it reads results. The click itself does not run the queued
 * command, so assertions about a busy row stand between the click and settle(). The failure table
 * goes another way: it breaks the data by SQL after the page has loaded, lets the page fail, and
 * then derives most of its expected messages by issuing the same command itself.
 */
#include "features/today/today_page_fixture.h"

#include "application/common/command_executor.h"
#include "application/creator/creator_production_stage_commands.h"
#include "application/tasks/task_recurrence_commands.h"
#include "domain/recurrence/recurrence_schedule.h"
#include "domain/recurrence/task_recurrence_template.h"
#include "features/shared/planner/task_skip_overdue.h"
#include "features/today/today_widgets.h"

#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QPointer>

namespace orvel::today_page_actions_test {

using namespace today_page_fixture;

// Object names of row widgets end in the record's id: key("today-task-", 7) is "today-task-7". The
// same string finds a widget and is compared with what rowKeys() returns.
QString key(const char *prefix, qint64 id) { return text(prefix) + QString::number(id); }

// Starts a daily series at `start` and gives the id that the create command hands back, so a start
// in the past yields an overdue occurrence. A failed create is recorded and gives 0; the calling
// test still runs on.
qint64 seriesTask(TodayPageHarness &screen, const char *title, const QDate &start)
{
    const auto made = screen.container->read(taskRecurrenceCommandsProvider)
                          ->create(RecurrenceSchedule(localMidnight(start), RecurrenceFrequency::daily, 1),
                                   TaskRecurrenceTemplate({.title = text(title)}));
    EXPECT_TRUE(made.isSuccess());
    return made.isSuccess() ? *made.value().id() : 0;
}

// Opens the reschedule sheet of a row and answers it with `entry`.
void reschedule(TodayPageHarness &screen, const QString &button, const char *entry)
{
    screen.click(button);
    // The sheet opens after the click, so dialog() polls until it is visible.
    QDialog *sheet = screen.dialog("today-reschedule-sheet");
    // A failed assertion leaves this helper alone; the calling test continues with its next line.
    ASSERT_TRUE(sheet);
    TodayPageHarness::press(sheet, entry);
}

// The form in which the page writes dates, for instance 14.12.2026.
QString day(const QDate &date) { return date.toString(u"dd.MM.yyyy"_s); }

// "Tomorrow" is the next calendar day, also on the days around a change of the clocks (the
// spring and autumn changes of 2026 in Europe/Berlin; Istanbul keeps its clock).
TEST(TodayActions, MovingToTomorrowLandsOnTheNextCalendarDay)
{
    // Adding 24 hours instead of a calendar day breaks here. In Berlin, 29 March has 23 hours, so
    // midnight plus 24 hours is 01:00 on the 30th; 25 October has 25 hours, so the same sum is
    // 23:00 on the 25th, still today. The 28th and the 24th check the day before each change.
    for (const QDate date : {QDate(2026, 3, 28), QDate(2026, 3, 29), QDate(2026, 10, 24), QDate(2026, 10, 25)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        // Mid-morning is far enough from both midnights that an hour's shift cannot move the clock
        // into a neighbouring day.
        TodayPageHarness screen(localMidnight(date).addSeconds(10 * 3600));
        const qint64 task = screen.task("Geciken rapor", date.addDays(-5));
        screen.start();
        ASSERT_EQ(screen.rowKeys("today-overdue-tasks-section"), QStringList{key("today-task-", task)});

        reschedule(screen, key("today-reschedule-task-", task), "today-reschedule-tomorrow");
        screen.settle();
        EXPECT_EQ(screen.messages, QStringList{text("Görev yarına taşındı.")});
        const std::optional<Instant> planned = screen.stored(task).plannedDate();
        ASSERT_TRUE(planned);
        // The exact instant matters as well as the day: 01:00 on 30 March would pass the date
        // check on the next line but fail this one.
        EXPECT_EQ(*planned, localMidnight(date.addDays(1)));
        EXPECT_EQ(planned->toLocal().date(), date.addDays(1));
        EXPECT_TRUE(screen.rowKeys("today-overdue-tasks-section").isEmpty());
        EXPECT_TRUE(screen.rowKeys("today-tasks-section").isEmpty()) << "tomorrow is not today";
    }
}

// Takes two overdue tasks through the answers of the sheet. `first` moves to today; `second` must
// survive a dismissed sheet and a cancelled picker unchanged before a picked day is saved, so the
// steps build on each other.
TEST(TodayActions, MovingToTodayOrToAPickedDay)
{
    // A fixed clock lets the dates and the calendar's bounds below be written out as literals.
    TodayPageHarness screen(Instant::local(2026, 12, 14, 9));
    const qint64 first = screen.task("İlk", QDate(2026, 12, 1));
    const qint64 second = screen.task("İkinci", QDate(2026, 12, 2));
    screen.start();

    reschedule(screen, key("today-reschedule-task-", first), "today-reschedule-today");
    screen.settle();
    EXPECT_EQ(screen.messages, QStringList{text("Görev bugüne taşındı.")});
    EXPECT_EQ(screen.rowKeys("today-tasks-section"), QStringList{key("today-task-", first)});

    // Dismissed, the sheet changes nothing and never marks the row.
    screen.click(key("today-reschedule-task-", second));
    QDialog *sheet = screen.dialog("today-reschedule-sheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(screen.shows(key("today-task-check-", second)));
    sheet->reject();
    screen.settle();
    // The one message is still that of moving `first`; a larger count would mean that dismissing
    // the sheet reported something.
    EXPECT_EQ(screen.messages.size(), 1);
    EXPECT_EQ(screen.stored(second).plannedDate(), localMidnight({2026, 12, 2}));

    // The picker starts on tomorrow, between today and the last day ten years on; cancelled, it changes nothing.
    reschedule(screen, key("today-reschedule-task-", second), "today-reschedule-pick-date");
    QDialog *picker = nullptr;
    QCalendarWidget *calendar = nullptr;
    // The picker is reached through its calendar: the calendar's window is the dialog. Both
    // pointers are set by reference inside the poll, so they are usable once it succeeds.
    ASSERT_TRUE(testing::waitUntil([&] {
        calendar = screen.window->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
        picker = calendar ? qobject_cast<QDialog *>(calendar->window()) : nullptr;
        return picker && picker->isVisible();
    }));
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 15));
    EXPECT_EQ(calendar->minimumDate(), QDate(2026, 12, 14));
    // The upper bound is the end of the year, not the same day: from 14 December 2026, ten years
    // on is 2036 and the range runs to its 31 December.
    EXPECT_EQ(calendar->maximumDate(), QDate(2036, 12, 31));
    TodayPageHarness::press(picker, "orvel-date-picker-cancel");
    screen.settle();
    EXPECT_EQ(screen.messages.size(), 1);
    EXPECT_EQ(screen.stored(second).plannedDate(), localMidnight({2026, 12, 2}));

    // The calendar is looked up afresh, since the pointers above belong to the picker that was
    // cancelled.
    reschedule(screen, key("today-reschedule-task-", second), "today-reschedule-pick-date");
    ASSERT_TRUE(testing::waitUntil([&] {
        calendar = screen.window->findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
        return calendar && calendar->isVisible();
    }));
    // Setting the date does not answer the dialog; the confirm button does.
    calendar->setSelectedDate({2026, 12, 20});
    TodayPageHarness::press(qobject_cast<QDialog *>(calendar->window()), "orvel-date-picker-confirm");
    screen.settle();
    // A day other than today or tomorrow is told by its date instead of by a word.
    EXPECT_EQ(screen.messages.last(), text("Görev 20.12.2026 tarihine taşındı."));
    EXPECT_EQ(screen.stored(second).plannedDate(), localMidnight({2026, 12, 20}));
}

// The idea is four days late on 14 December. Moved to tomorrow, it has to leave the overdue
// section and turn up among the upcoming ideas.
TEST(TodayActions, MovingAnIdeaSavesItsPlannedDay)
{
    TodayPageHarness screen(Instant::local(2026, 12, 14, 9));
    const qint64 idea = screen.idea("Kurgu videosu", {2026, 12, 10}, "production", false, "Kurgu");
    // The creator flag is passed to start() and to settle(), otherwise the wait would not cover
    // the ideas.
    screen.start(true);
    reschedule(screen, key("today-reschedule-idea-", idea), "today-reschedule-tomorrow");
    screen.settle(true);
    EXPECT_EQ(screen.messages, QStringList{text("İçerik yarına taşındı.")});
    // The raw column is compared with instantValue() of the expected midnight, the same encoding
    // that idea() uses when it seeds the row.
    EXPECT_EQ(screen.files.value(u"SELECT planned_date FROM creator_content_ideas WHERE id = ?"_s, {idea}),
              instantValue(localMidnight({2026, 12, 15})));
    EXPECT_TRUE(screen.rowKeys("today-overdue-ideas-section").isEmpty());
    // The detail joins the relative day, the date and the name of the production stage; "Kurgu"
    // here is the stage given to idea(), not the title.
    EXPECT_EQ(screen.labelText(key("today-upcoming-idea-detail-", idea)), text("Yarın · 15.12.2026 · Kurgu"));
}

// A click on an idea's row opens that idea; a click on one of its buttons only does what the
// button does.
TEST(TodayActions, ClickingAnIdeaRowOpensTheIdea)
{
    TodayPageHarness screen(Instant::local(2026, 12, 14, 9));
    const qint64 late = screen.idea("Gecikmiş kurgu", {2026, 12, 10});
    const qint64 soon = screen.idea("Yaklaşan çekim", {2026, 12, 16});
    std::vector<qint64> opened;
    // Must be set before start(), because the page receives the callback in its constructor. An
    // idea without an id would be noted as 0 and fail the comparison below.
    screen.openIdea = [&](const CreatorContentIdea &idea) { opened.push_back(idea.id().value_or(0)); };
    screen.start(true);
    // The click lands on the title inside the row, so it has to take effect for the row as a
    // whole.
    for (const auto &[row, id] : {std::pair{"today-upcoming-idea-title-", soon}, std::pair{"today-overdue-idea-title-", late}}) {
        QWidget *title = screen.find(key(row, id));
        ASSERT_TRUE(title);
        QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    }
    // Ids are kept in click order, so this also shows that each click opened its own idea and
    // opened it once.
    EXPECT_EQ(opened, (std::vector<qint64>{soon, late}));
    screen.click(key("today-upcoming-idea-timer-", soon));
    screen.settle(true);
    // Still the two from the title clicks: the timer button did not open the idea too.
    EXPECT_EQ(opened.size(), 2u);
}

// While its completion runs the row shows a spinner for the check box and withdraws its
// planning buttons; its timer button still works.
TEST(TodayActions, CompletingATaskMarksItsRowBusyUntilTheCommandRan)
{
    // Without an argument the clock starts at the real time, so days are taken relative to
    // screen.today().
    TodayPageHarness screen;
    const qint64 task = seriesTask(screen, "Günlük kontrol", screen.today().addDays(-2));
    screen.start();
    // The skip button has to be there from the start, since its enabled state is read below.
    ASSERT_TRUE(screen.shows(key("today-skip-overdue-task-", task)));

    // From here to settle() the completion is still waiting to run, which keeps the busy state
    // observable.
    screen.click(key("today-task-check-", task));
    EXPECT_TRUE(screen.shows(key("today-task-busy-", task)));
    EXPECT_FALSE(screen.shows(key("today-task-check-", task)));
    EXPECT_FALSE(screen.find<QAbstractButton>(key("today-reschedule-task-", task))->isEnabled());
    EXPECT_FALSE(screen.find<QAbstractButton>(key("today-skip-overdue-task-", task))->isEnabled());
    const auto *timer = screen.find<QAbstractButton>(key("today-task-timer-", task));
    EXPECT_TRUE(timer->isEnabled());
    screen.click(key("today-task-timer-", task));
    EXPECT_EQ(screen.timer()->state().targetId(), task) << "the timer starts on a busy row";
    // A running timer keeps its task from changing: stopped before the completion runs.
    screen.click(key("today-task-timer-", task));
    EXPECT_FALSE(screen.timer()->state().isRunning());

    screen.settle();
    EXPECT_EQ(screen.stored(task).status(), TaskStatus::completed);
    // This row alone must be gone; the section is not required to be empty, unlike in the skip
    // test below.
    EXPECT_FALSE(screen.rowKeys("today-overdue-tasks-section").contains(key("today-task-", task)));
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
}

// One press on a single row acts on the whole series. It began three days ago, and afterwards no
// open occurrence may be left before today.
TEST(TodayActions, SkippingMovesTheSeriesPastItsOverdueDays)
{
    TodayPageHarness screen;
    const qint64 task = seriesTask(screen, "Günlük kontrol", screen.today().addDays(-3));
    screen.start();
    screen.click(key("today-skip-overdue-task-", task));
    EXPECT_TRUE(screen.shows(key("today-task-busy-", task)));
    screen.settle();
    EXPECT_TRUE(screen.rowKeys("today-overdue-tasks-section").isEmpty());
    // Asks the table as well as the page, so an open occurrence that the page does not list would
    // still be found. Completed and archived ones may keep their past days.
    EXPECT_EQ(screen.files.count(u"SELECT COUNT(*) FROM tasks WHERE recurrence_series_id IS NOT NULL "
                                 "AND status NOT IN ('completed', 'archived') AND planned_date < ?"_s,
                                 {screen.today().toString(Qt::ISODate)}),
              0);
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
}

// With a target of 2, one press stores a count of 1 and shows "1/2 tekrar". The target is not
// reached, so the button has to come back for the second repetition.
TEST(TodayActions, ARepetitionIsCountedForToday)
{
    TodayPageHarness screen;
    const qint64 routine = screen.routine("Su iç", RoutineCompletionMode::repetitions, 2);
    screen.start();
    screen.click(key("today-routine-increment-", routine));
    EXPECT_TRUE(screen.shows(key("today-routine-busy-", routine)));
    EXPECT_FALSE(screen.shows(key("today-routine-timer-", routine))) << "a busy routine hides both buttons";
    screen.settle();
    // The completion is stored per routine and day, and the day has to come from the harness
    // clock.
    EXPECT_EQ(screen.files.count(u"SELECT completion_count FROM routine_completions WHERE routine_id = ? AND date = ?"_s,
                                 {routine, screen.today().toString(Qt::ISODate)}),
              1);
    // The progress label's key carries no id, so it is searched for inside the row of this
    // routine.
    EXPECT_EQ(screen.find(key("today-routine-", routine))
                  ->findChild<QLabel *>(u"today-routine-progress-label"_s)
                  ->text(),
              u"1/2 tekrar"_s);
    EXPECT_TRUE(screen.shows(key("today-routine-increment-", routine)));
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
}

// Reads the focus from the table instead of the page, so the stored flag and the title shown are
// checked independently. A null value, when no task carries the flag, becomes nullopt.
std::optional<qint64> storedFocus(TodayPageHarness &screen)
{
    const SqlValue id = screen.files.value(u"SELECT id FROM tasks WHERE is_current_focus = 1"_s);
    return id.isNull() ? std::nullopt : std::optional(id.toInteger());
}

// Opens the picker three times, each time on the state the round before left: choose a task,
// cancel with that task in focus, then remove it.
TEST(TodayActions, FocusPickerChoosesClearsAndCancels)
{
    TodayPageHarness screen;
    const qint64 work = screen.category("İş");
    // One task with a category and one without give the picker two groups; the planned day of the
    // second feeds the plan label.
    const qint64 report = screen.task("Rapor", std::nullopt, work);
    const qint64 mail = screen.task("E-posta", screen.today());
    screen.start();

    screen.click(u"today-focus-choose"_s);
    QDialog *picker = screen.dialog("today-focus-picker");
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->findChild<QWidget *>(key("today-focus-group-category:", work)));
    EXPECT_TRUE(picker->findChild<QWidget *>(u"today-focus-group-unassigned"_s));
    EXPECT_FALSE(picker->findChild<QWidget *>(u"today-focus-picker-clear"_s)) << "no focus to remove";
    const auto *mailEntry = picker->findChild<QWidget *>(key("today-focus-task-", mail));
    ASSERT_TRUE(mailEntry);
    EXPECT_EQ(mailEntry->findChild<QLabel *>(u"today-focus-task-plan"_s)->text(), u"Plan: "_s + day(screen.today()));
    // A QDialog closes on Escape by default, so the picker has to hold this key back. The settle
    // that follows gives a close the time to show.
    QTest::keyClick(picker, Qt::Key_Escape);
    testing::settle();
    EXPECT_TRUE(picker->isVisible()) << "only its own buttons close it";

    // press() takes a char pointer. The temporary byte array lives until the end of the full
    // expression, so the pointer stays valid during the call.
    TodayPageHarness::press(picker, key("today-focus-task-", report).toUtf8().constData());
    screen.settle();
    EXPECT_EQ(storedFocus(screen), report);
    EXPECT_EQ(screen.labelText(u"today-focus-title"_s), u"Rapor"_s);

    screen.click(u"today-focus-choose"_s);
    picker = screen.dialog("today-focus-picker");
    ASSERT_TRUE(picker);
    // The mark for the current focus is looked for inside the entry of `report`, so a mark on
    // another entry does not count.
    EXPECT_TRUE(picker->findChild<QWidget *>(key("today-focus-task-", report))
                    ->findChild<QWidget *>(u"today-focus-task-current"_s));
    TodayPageHarness::press(picker, "today-focus-picker-cancel");
    screen.settle();
    EXPECT_EQ(storedFocus(screen), report) << "Vazgeç changes nothing";

    screen.click(u"today-focus-choose"_s);
    picker = screen.dialog("today-focus-picker");
    ASSERT_TRUE(picker);
    // The clear button, absent in the first round, is offered now that there is a focus to remove.
    TodayPageHarness::press(picker, "today-focus-picker-clear");
    screen.settle();
    EXPECT_EQ(storedFocus(screen), std::nullopt);
    EXPECT_EQ(screen.labelText(u"today-focus-title"_s), text("Bugün için odak seçilmedi"));
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
}

// Each action's failure, brought about behind the page's back, is told with the action's prefix
// and the command's own message, and the row is usable again.
struct FailureCase {
    // Names the case in the trace of a failing expectation.
    const char *name;
    bool creator;
    // Seeds, starts the page, breaks the data and presses; gives the message the command itself
    // gives for the broken data now.
    std::function<QString(TodayPageHarness &)> run;
    // The control that is back once the action failed; empty for actions without a busy row.
    std::function<QString(TodayPageHarness &)> usableAgain = {};
};

// The id that a case's `run` seeds, shared with its `usableAgain`; the lambdas capture nothing.
// This works because the cases run one after another and `run` comes first.
qint64 failedId = 0;

// The order within a case matters. The row is seeded and the page started first, so there is
// something to press; then the data is broken, the button pressed and the page settled. Only after
// that does the case repeat the command: the broken data gives the same message again, and the
// page's own attempt was made first.
const FailureCase kFailureCases[] = {
    {"complete", false,
     [](TodayPageHarness &screen) {
         failedId = screen.task("Silinecek", screen.today());
         screen.start();
         // Deleted by plain SQL, not through the task commands, so the page still shows the row to
         // press.
         screen.files.execute(u"DELETE FROM tasks WHERE id = ?"_s, {failedId});
         screen.click(key("today-task-check-", failedId));
         screen.settle();
         return text("Görev tamamlanamadı: ")
                + *commandFailureMessage(
                    screen.container->read(taskCommandsProvider)->setStatus(failedId, TaskStatus::completed));
     },
     [](TodayPageHarness &) { return key("today-task-check-", failedId); }},
    {"reschedule task", false,
     [](TodayPageHarness &screen) {
         failedId = screen.task("Silinecek", screen.today().addDays(-2));
         // Taken while the row exists, since the expected message needs the task in the state the
         // page loaded.
         const Task before = screen.stored(failedId);
         screen.start();
         screen.files.execute(u"DELETE FROM tasks WHERE id = ?"_s, {failedId});
         reschedule(screen, key("today-reschedule-task-", failedId), "today-reschedule-today");
         screen.settle();
         // Repeats the move with the same new day and the same original, so it meets the missing
         // row as the page did.
         return text("Görev yeniden planlanamadı: ")
                + *commandFailureMessage(screen.container->read(taskCommandsProvider)
                                             ->update(before.copyWith({.plannedDate = localMidnight(screen.today())}), before));
     },
     [](TodayPageHarness &) { return key("today-reschedule-task-", failedId); }},
    {"skip", false,
     [](TodayPageHarness &screen) {
         failedId = seriesTask(screen, "Seri", screen.today().addDays(-3));
         const Task before = screen.stored(failedId);
         screen.start();
         // The series goes while its occurrence still refers to it.
         screen.files.execute(u"PRAGMA foreign_keys = OFF"_s);
         screen.files.execute(u"DELETE FROM task_recurrence_series WHERE id = ?"_s, {*before.recurrenceSeriesId()});
         // Back on before the press, so that the skip runs under the usual rules.
         screen.files.execute(u"PRAGMA foreign_keys = ON"_s);
         screen.click(key("today-skip-overdue-task-", failedId));
         screen.settle();
         // This call gives its message directly as an optional, so it needs no
         // commandFailureMessage().
         return text("Oluşumlar atlanamadı: ") + *skipOverdueRecurringTask(*screen.container, before);
     },
     [](TodayPageHarness &) { return key("today-skip-overdue-task-", failedId); }},
    {"repetition", false,
     [](TodayPageHarness &screen) {
         failedId = screen.routine("Silinecek rutin");
         screen.start();
         screen.files.execute(u"DELETE FROM routines WHERE id = ?"_s, {failedId});
         screen.click(key("today-routine-increment-", failedId));
         screen.settle();
         return text("Rutin güncellenemedi: ")
                + *commandFailureMessage(
                    screen.container->read(routineCommandsProvider)->changeCompletion(failedId, screen.now(), true));
     },
     [](TodayPageHarness &) { return key("today-routine-increment-", failedId); }},
    {"reschedule idea", true,
     [](TodayPageHarness &screen) {
         failedId = screen.idea("Silinecek fikir", screen.today().addDays(-1));
         screen.start(true);
         // The list holds one idea, the one just seeded, so front() is it. It is read after
         // start(true) has loaded the summary and before the row is deleted.
         const CreatorContentIdea before = screen.container->read(creatorWorkspaceSummaryProvider).value().ideas().front();
         screen.files.execute(u"DELETE FROM creator_content_ideas WHERE id = ?"_s, {failedId});
         reschedule(screen, key("today-reschedule-idea-", failedId), "today-reschedule-tomorrow");
         screen.settle(true);
         // The sheet's answer was tomorrow, hence the one day added here; another day would not
         // repeat the page's command.
         return text("İçerik yeniden planlanamadı: ")
                + *commandFailureMessage(
                    screen.container->read(creatorProductionStageCommandsProvider)
                        ->saveIdeaMetadata(before.copyWith({.plannedDate = localMidnight(screen.today().addDays(1))}),
                                           before));
     },
     [](TodayPageHarness &) { return key("today-reschedule-idea-", failedId); }},
    {"timer", false,
     [](TodayPageHarness &screen) {
         failedId = screen.task("Silinecek", screen.today());
         const Task before = screen.stored(failedId);
         screen.start();
         screen.files.execute(u"DELETE FROM tasks WHERE id = ?"_s, {failedId});
         screen.click(key("today-task-timer-", failedId));
         screen.settle();
         // toggleTask() reports failure by throwing, so the message is made from the exception. If
         // nothing is thrown, the text after the catch becomes the expected message and the
         // comparison fails.
         try {
             screen.timer()->toggleTask(before);
         } catch (...) {
             return text("Kronometre başlatılamadı: ") + repositoryErrorMessage(std::current_exception());
         }
         return text("the timer started on a task that is gone");
     }},
    {"focus", false,
     [](TodayPageHarness &screen) {
         failedId = screen.task("Biten", screen.today());
         screen.start();
         // The page loaded the task as open and still offers it in the picker, while the command
         // finds it completed.
         screen.files.execute(u"UPDATE tasks SET status = 'completed' WHERE id = ?"_s, {failedId});
         screen.click(u"today-focus-choose"_s);
         QDialog *picker = screen.dialog("today-focus-picker");
         // A fatal assertion cannot be used in a lambda that returns a value. Without a picker
         // nothing is pressed, no message appears and the comparison in the test fails.
         if (picker)
             TodayPageHarness::press(picker, key("today-focus-task-", failedId).toUtf8().constData());
         screen.settle();
         // Written out in full, unlike the other cases: the prefix followed by the reason a
         // completed task is refused.
         return text("Odak değiştirilemedi: Arşivlenmiş veya tamamlanmış görevler güncel odak olamaz.");
     }},
};

// Gives each case a harness of its own, so broken data and messages do not carry over. Comparing
// the whole list also catches a second or a repeated message.
TEST(TodayActions, FailedActionsSayWhatFailed)
{
    for (const FailureCase &failure : kFailureCases) {
        SCOPED_TRACE(failure.name);
        TodayPageHarness screen;
        const QString expected = failure.run(screen);
        EXPECT_EQ(screen.messages, QStringList{expected});
        // An empty std::function is false, which skips this part for the timer and focus cases.
        if (failure.usableAgain) {
            const QString control = failure.usableAgain(screen);
            EXPECT_TRUE(screen.shows(control)) << control.toStdString();
            EXPECT_TRUE(screen.find(control)->isEnabled()) << control.toStdString();
        }
    }
}

// The page is deleted after the click and before the event loop runs again, while its command is
// still queued. The task is gone already, so a report would be a failure message.
TEST(TodayActions, APageClosedBeforeItsCommandReportsNothing)
{
    TodayPageHarness screen;
    const qint64 task = screen.task("Silinecek", screen.today());
    screen.start();
    screen.files.execute(u"DELETE FROM tasks WHERE id = ?"_s, {task});
    screen.click(key("today-task-check-", task));
    delete screen.page;
    // Clears the harness's pointer to the deleted page; the window stays, and with it the recorder
    // that would note a late message.
    screen.page = nullptr;
    QElapsedTimer waited;
    waited.start();
    // There is no event to wait for when nothing should happen, so the loop runs events for 200 ms
    // and gives a late message time to appear.
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(screen.messages.isEmpty()) << screen.messages.join(u'|').toStdString();
}

} // namespace orvel::today_page_actions_test
