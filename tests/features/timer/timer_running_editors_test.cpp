/*
 * Drives the editor of the running timer and the recovery dialog of a protected timer through
 * their real widgets, which are found by object name and clicked. What follows is read from the
 * snack bar, the timer's state or the database. Each test works on its own TimerScreensHarness,
 * whose clocks move only when the test advances them, so limits can be checked to the minute. The
 * harness has to be shown before a dialog is opened or a message read, because its page is null
 * until then. Recovery tests write the stored row with plain SQL before the timer is first read.
 */
#include "timer_screens_fixture.h"

#include "domain/models/category.h"
#include "features/timer/active_timer_editor.h"
#include "features/timer/timer_recovery_dialog.h"
#include "providers/focus/focus_timer_providers.h"
#include "services/focus_timer/focus_timer_controller.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace orvel::timer_screens_fixture {
namespace {

// Searches the widgets of the whole application, not the children of one editor, so a picker in a
// window of its own is found as well. On a timeout it records a failure and returns null; callers
// must check the result before they use it.
QWidget *openPicker(const QString &child)
{
    QWidget *found = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == child && widget->isVisible())
                found = widget;
        return found != nullptr;
    })) << child.toStdString();
    return found;
}

// Sets the running timer's start through the editor's date and time pickers.
void pickStart(QWidget *editor, QDate day, int hour, int minute)
{
    // The buttons are reached from each picker's own window(), because they are not children of
    // the calendar or the hour field. An ASSERT that fails here ends only this helper: the calling
    // test goes on with the start unchanged. Both static_casts rely on the object name belonging
    // to a widget of that class.
    TimerScreensHarness::click(editor, u"active-timer-start-date"_s);
    auto *calendar = static_cast<QCalendarWidget *>(openPicker(u"orvel-date-picker-calendar"_s));
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(day);
    TimerScreensHarness::click(calendar->window(), u"orvel-date-picker-confirm"_s);
    TimerScreensHarness::click(editor, u"active-timer-start-time"_s);
    auto *hourField = static_cast<QLineEdit *>(openPicker(u"orvel-time-picker-hour"_s));
    ASSERT_NE(hourField, nullptr);
    hourField->setText(QString::number(hour));
    TimerScreensHarness::in<QLineEdit>(hourField->window(), u"orvel-time-picker-minute"_s)->setText(QString::number(minute));
    TimerScreensHarness::click(hourField->window(), u"orvel-time-picker-confirm"_s);
}

QString activeErrorLine(QWidget *editor)
{
    // A hidden label and a missing one both read as an empty text, since in() skips widgets that
    // are not visible to the editor.
    auto *error = TimerScreensHarness::in<QLabel>(editor, u"active-timer-error"_s);
    return error ? error->text() : QString();
}

class ActiveTimerEditorTest : public ::testing::Test {
protected:
    TimerScreensHarness harness;
    // Both categories are rows in the harness's database, so they must stay declared after
    // `harness`: members are initialised in the order of declaration.
    TimerRecordTarget work = harness.category(u"İş"_s);
    TimerRecordTarget home = harness.category(u"Ev"_s);

    FocusTimerController &timer() const { return *harness.container->controller(focusTimerProvider); }
    // The timer runs on "İş" from 12:00 and has counted ten minutes.
    void runTenMinutes()
    {
        timer().startCategory(Category(CategoryFields{.id = work.id, .name = work.title}));
        // Advancing moves the clocks from 12:00 to 12:10, and the tick then lets the timer notice
        // it. Later checks take 12:10 on 8 January 2025 as the present.
        harness.clocks.advance(std::chrono::seconds(600));
        harness.tickers.tick();
        testing::settle();
    }
    QDialog *open()
    {
        // The call returns while the editor is still open, which is why the dialog can be waited
        // for afterwards and then driven by the test.
        showActiveTimerEditor(harness.page, *harness.container);
        return TimerScreensHarness::waitForDialog(u"active-timer-editor"_s);
    }
};

TEST_F(ActiveTimerEditorTest, WithoutARunningTimerThereIsNothingToEdit)
{
    harness.show();
    showActiveTimerEditor(harness.page, *harness.container);
    testing::settle();
    // The refusal comes as a snack bar message on the page, and no editor is left open beside it.
    EXPECT_EQ(harness.message(), u"Düzenlenecek çalışan bir kronometre yok."_s);
    EXPECT_EQ(TimerScreensHarness::dialog(u"active-timer-editor"_s), nullptr);
}

// The start may lie neither after the moment of "Kaydet" nor more than 365 days before it.
TEST_F(ActiveTimerEditorTest, TheStartStaysWithinTheLastYear)
{
    harness.show();
    runTenMinutes();
    QDialog *editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TimerScreensHarness::in<QLabel>(editor, u"active-timer-target-field-title"_s)->text(), u"İş"_s);
    EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *editor, u"active_timer_editor"_s));
    struct Case {
        QDate day;
        int hour;
        int minute;
        const char *error;
    };
    // The present is 12:10 on 8 January 2025, so 12:11 that day is one minute ahead. 2024 has a 29
    // February, so 9 January 2024 at 12:10 lies exactly 365 days back, and 12:09 is one minute too
    // far.
    for (const Case &c : {Case{{2025, 1, 8}, 12, 11, "Başlangıç zamanı gelecekte olamaz."},
                          Case{{2024, 1, 9}, 12, 9, "Başlangıç zamanı en fazla bir yıl geriye alınabilir."}}) {
        SCOPED_TRACE(c.error);
        pickStart(editor, c.day, c.hour, c.minute);
        // This tells something from the second case on, when the error of the first rejected save
        // is still there to be cleared by the new pick.
        EXPECT_TRUE(activeErrorLine(editor).isEmpty()) << "a new start clears the error";
        TimerScreensHarness::click(editor, u"active-timer-save"_s);
        EXPECT_EQ(activeErrorLine(editor), QString::fromUtf8(c.error));
        // A rejected save leaves the same editor open, so the next case can pick again in it.
        EXPECT_EQ(TimerScreensHarness::dialog(u"active-timer-editor"_s), editor);
    }
    // Exactly 365 days back is allowed, and the elapsed time counts from there.
    pickStart(editor, {2024, 1, 9}, 12, 10);
    TimerScreensHarness::click(editor, u"active-timer-save"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !harness.message().isEmpty(); }));
    EXPECT_EQ(harness.message(), u"Çalışan kronometre güncellendi."_s);
    EXPECT_EQ(timer().state().startedAt(), Instant::local(2024, 1, 9, 12, 10));
}

// Moving the timer to another target keeps the time it has counted.
TEST_F(ActiveTimerEditorTest, ATargetChangeKeepsTheElapsedTime)
{
    harness.show();
    runTenMinutes();
    // Taken before the edit and compared after it, so the test holds whatever start the timer
    // recorded.
    const std::optional<Instant> start = timer().state().startedAt();
    QDialog *editor = open();
    ASSERT_NE(editor, nullptr);
    TimerScreensHarness::click(editor, u"active-timer-target-field"_s);
    QDialog *picker = TimerScreensHarness::waitForDialog(u"timer-target-picker"_s);
    ASSERT_NE(picker, nullptr);
    // The target picker opens on its groups; the list of categories can be found only after the
    // category group has been entered.
    TimerScreensHarness::click(picker, u"timer-target-group-category"_s);
    auto *list = TimerScreensHarness::in<QTreeWidget>(picker, u"timer-target-list"_s);
    ASSERT_NE(list, nullptr);
    // Rows are told apart by the key in their data, not by their title. The click goes to the
    // viewport because visualItemRect() gives its rectangle in viewport coordinates.
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == u"timer-target-"_s + home.identity())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(*it).center());
    testing::settle();
    EXPECT_EQ(TimerScreensHarness::in<QLabel>(editor, u"active-timer-target-field-title"_s)->text(), u"Ev"_s);
    TimerScreensHarness::click(editor, u"active-timer-save"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return !harness.message().isEmpty(); }));
    EXPECT_EQ(harness.message(), u"Çalışan kronometre güncellendi."_s);
    EXPECT_EQ(timer().state().targetId(), home.id);
    EXPECT_EQ(timer().state().startedAt(), start);
    EXPECT_EQ(timer().state().elapsedSeconds(), 600);
}

// The content is 560 wide from a window of 700 on; below, the whole window within the
// dialog's margins, so the editor is never wider than its window (once 698 in 650).
TEST_F(ActiveTimerEditorTest, TheContentWidthFollowsTheWindow)
{
    harness.show();
    runTenMinutes();
    // Below 700 the content is 48 narrower than the window: 650 gives 602 and 699 gives 651. At
    // 700 it drops to the fixed 560.
    for (const auto &[window, content] : std::vector<std::pair<int, int>>{{650, 602}, {699, 651}, {700, 560}}) {
        SCOPED_TRACE(window);
        harness.window->resize(window, 800);
        testing::settle();
        QDialog *editor = open();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(TimerScreensHarness::in(editor, u"active-timer-content"_s)->width(), content);
        EXPECT_LE(editor->width(), window);
        // Closed before the next pass, so that the resize meets no open editor and waitForDialog()
        // cannot return the previous one.
        TimerScreensHarness::click(editor, u"active-timer-cancel"_s);
    }
}

class TimerRecoveryDialogTest : public ::testing::Test {
protected:
    TimerScreensHarness harness;

    // A stored timer on a task that does not exist: the timer keeps it as a protected row.
    void protect(qint64 elapsed, std::optional<Instant> start)
    {
        // The row has to be stored before focusTimerProvider is read below, so that the timer
        // meets it on that read. Without a start, a text that is no date is stored in its place.
        // The bound values follow the placeholders: first the start as UTC text, then the elapsed
        // seconds.
        harness.files.execute(u"INSERT INTO active_timer (id, target_type, target_id, started_at, elapsed_seconds, "
                              "last_observed_at) VALUES (1, 'task', 999, ?, ?, '2025-01-08T10:00:00.000Z')"_s,
                              {start ? start->toUtc().toIsoString() : u"kein Datum"_s, elapsed});
        harness.show();
        ASSERT_TRUE(harness.container->read(focusTimerProvider).recovery());
    }
    QDialog *open()
    {
        showActiveTimerRecoveryDialog(harness.page, *harness.container);
        return TimerScreensHarness::waitForDialog(u"active-timer-recovery"_s);
    }
    QStringList lines(QDialog *dialog) const
    {
        QStringList texts;
        // The labels are numbered from 0, and the first number without a visible label ends the
        // loop. A gap in the numbering would hide the lines after it.
        for (int line = 0; auto *label = TimerScreensHarness::in<QLabel>(dialog, u"active-timer-recovery-line-%1"_s.arg(line));
             ++line)
            texts << label->text();
        return texts;
    }
};

TEST_F(TimerRecoveryDialogTest, ShowsTheProtectedRowAndKeepsItOnRequest)
{
    protect(3725, Instant::local(2025, 1, 8, 9, 0, 5));
    QDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    const QStringList shown = lines(dialog);
    ASSERT_EQ(shown.size(), 5);
    // Only the end of the first line is fixed here; the 3725 seconds below read as 1 hour, 2
    // minutes and 5 seconds. The start was stored in UTC and is shown in local time again.
    EXPECT_TRUE(shown[0].endsWith(u" Kayıt silinmedi veya başka bir hedefle ezilmedi."_s));
    EXPECT_EQ(shown.mid(1, 3), (QStringList{u"Hedef: Korunan kronometre"_s, u"Kaydedilmiş süre: 01:02:05"_s,
                                           u"Başlangıç: 08.01.2025 09:00:05"_s}));
    EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *dialog, u"active_timer_recovery"_s));
    QTest::keyClick(dialog, Qt::Key_Escape);
    testing::settle();
    ASSERT_EQ(TimerScreensHarness::dialog(u"active-timer-recovery"_s), dialog) << "only its buttons close it";
    TimerScreensHarness::click(dialog, u"active-timer-recovery-keep"_s);
    // Keeping the row is silent and changes nothing: the timer is still in recovery afterwards.
    EXPECT_EQ(harness.message(), QString());
    EXPECT_TRUE(harness.container->read(focusTimerProvider).recovery());
}

TEST_F(TimerRecoveryDialogTest, AnUnreadableStartHasNoStartLine)
{
    protect(60, std::nullopt);
    QDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    // One line fewer than the five of a row with a readable start: the line is left out, not shown
    // empty.
    EXPECT_EQ(lines(dialog).size(), 4);
    EXPECT_FALSE(lines(dialog).join(u'\n').contains(u"Başlangıç: "_s));
}

// A retry that cannot restore says so; once the task exists it restores; with nothing left to
// review the dialog does not open.
TEST_F(TimerRecoveryDialogTest, RetryReportsWhetherTheTimerRunsAgain)
{
    protect(60, Instant::local(2025, 1, 8, 11, 0));
    TimerScreensHarness::click(open(), u"active-timer-recovery-retry"_s);
    EXPECT_EQ(harness.message(), u"Kayıt hâlâ kurtarma bekliyor; hiçbir veri değiştirilmedi."_s);
    // Supplies the task 999 that the stored timer points to, so the same row that could not be
    // restored a moment ago now can be.
    harness.files.execute(u"INSERT INTO tasks (id, title, status, created_at, updated_at) VALUES (999, 'Geri', 'active', "
                          "'2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000')"_s);
    TimerScreensHarness::click(open(), u"active-timer-recovery-retry"_s);
    EXPECT_EQ(harness.message(), u"Korunan kronometre yeniden açıldı."_s);
    EXPECT_FALSE(harness.container->read(focusTimerProvider).recovery());
    showActiveTimerRecoveryDialog(harness.page, *harness.container);
    testing::settle();
    EXPECT_EQ(harness.message(), u"Kurtarma bekleyen kronometre kaydı yok."_s);
}

// A removal that succeeds says so; one that fails gives the error's own text, with no error
// type in front.
TEST_F(TimerRecoveryDialogTest, DiscardReportsItsOutcome)
{
    protect(60, Instant::local(2025, 1, 8, 11, 0));
    QDialog *dialog = open();
    // Changes the row behind the open dialog, from 60 to 61 seconds. The discard then refuses,
    // because the stored row is no longer the one under review.
    harness.files.execute(u"UPDATE active_timer SET elapsed_seconds = 61"_s);
    TimerScreensHarness::click(dialog, u"active-timer-recovery-discard"_s);
    EXPECT_EQ(harness.message(), u"Korunan kronometre kaydı kaldırılamadı: Korunan kronometre kaydı başka bir işlemde "
                                 "değişti; kaldırılmadı."_s);
    // The task is still missing, so the retry restores nothing, but afterwards the timer knows the
    // row with 61 seconds and the next discard goes through.
    ASSERT_TRUE(harness.container->controller(focusTimerProvider)->retryRecoveryTimer() == false);
    TimerScreensHarness::click(open(), u"active-timer-recovery-discard"_s);
    EXPECT_EQ(harness.message(), u"Korunan aktif kronometre kaydı kaldırıldı."_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM active_timer"_s), 0);
}

} // namespace
} // namespace orvel::timer_screens_fixture
