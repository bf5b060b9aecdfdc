/*
 * Opens the program's dialogs on an X desktop, answers them with keys and clicks, and checks both
 * that each dialog goes away and what the answer left behind. The fixture supplies the two waits
 * that the table's cases are built on: one until a dialog has the keyboard with the expected
 * widget focused, one until it ends. The first test runs its table case by case, each case on a
 * screen of its own; the second takes one dialog through two ways of closing. Keys go to whichever
 * window is active, so the wait for the keyboard must come before the first key.
 */
#include "features/budget/budget_page_fixture.h"
#include "features/categories/categories_page_fixture.h"
#include "features/tasks/dialogs/task_planning_actions_fixture.h"
#include "features/today/today_page_fixture.h"
#include "features/tasks/tree/task_row_actions.h"
#include "features/update/release_highlights_dialog.h"
#include "ui/theme/scoped_application_theme.h"

#include "x11_desktop.h"

#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::x11_test {
namespace {

// Return in the program's dialogs, as a person presses it: through the X server into the
// window the window manager gave the focus.
class DialogKeys : public X11Desktop {
protected:
    // The dialog named `name` once it is shown and has the keyboard, with the button that has
    // the focus named.
    static QPointer<QDialog> awaitKeyboard(const QString &name, const QString &focused)
    {
        // The cast gives null both when no window came and when the window found is no QDialog, so
        // the one check below covers both.
        auto *dialog = qobject_cast<QDialog *>(waitForWindow(name));
        if (!dialog || !waitUntilActive(dialog)) {
            saveScreen(name + u"-not-active"_s);
            // An ASSERT macro cannot stand in a function that returns a value, so the failure is
            // added by hand and the null makes the caller's ASSERT_TRUE end its case.
            ADD_FAILURE() << name.toStdString() << " did not open with the keyboard";
            return nullptr;
        }
        // With no focus widget the name compares as empty and the expectation fails without a null
        // being followed. The dialog is still returned, so the case goes on after a wrong focus.
        const QWidget *focus = dialog->focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), focused) << "the button Return presses has the focus";
        return dialog;
    }
    // Whether the dialog ends; it deletes itself once it has.
    static bool closes(const QPointer<QDialog> &dialog)
    {
        // The QPointer turns null when the dialog is deleted, so a dialog already destroyed
        // between two polls counts as closed and is not touched.
        return waitUntil([&] { return !dialog || !dialog->isVisible(); });
    }
};

// Return presses the button that has the focus: the dialog's default when it opens, and any
// other button once Tab has moved there. Moving a task to the trash can be undone, so Return
// confirms it; deleting a category cannot, so there Return first answers "Vazgeç".
TEST_F(DialogKeys, ReturnPressesTheFocusedButtonOfEachDialog)
{
    // A failed ASSERT returns only from its own lambda, so the cases after it still run.
    const struct {
        const char *name;
        std::function<void()> run;
    } dialogs[] = {
        {"the trash confirmation", [] {
             task_planning_actions_test::TaskScreen screen;
             TaskRowActions actions(screen.page.get(), screen.container, [] { return true; });
             const Task task = screen.createTask(u"Taşınma"_s);
             actions.moveToTrash(task);
             QPointer<QDialog> dialog = awaitKeyboard(u"task-trash-confirm-dialog"_s, u"task-trash-confirm-confirm"_s);
             ASSERT_TRUE(dialog);
             EXPECT_TRUE(saveScreen(u"trash-confirmation-focus"_s));
             key(u"Return"_s);
             ASSERT_TRUE(closes(dialog));
             // The dialog being gone says nothing about the stored task, so work is settled before
             // the status is read.
             testing::settle();
             // A task in the trash is one whose status is archived.
             EXPECT_EQ(screen.status(*task.id()), TaskStatus::archived);
             EXPECT_EQ(screen.messages, QStringList{u"Görev çöp kutusuna taşındı."_s});
         }},
        {"deleting a category", [] {
             categories_page_fixture::CategoriesPageHarness harness;
             const qint64 work = harness.category(u"İş"_s);
             harness.start({1100, 800});
             // The delete button is a rectangle the tree reports, not a widget, so its centre is
             // mapped from the viewport to the screen. The rectangle is asked for anew at each
             // opening.
             const auto openQuestion = [&] {
                 const QRect button = harness.tree()->controlRect(u"category-delete-%1"_s.arg(work));
                 click(harness.tree()->viewport()->mapToGlobal(button.center()));
                 return awaitKeyboard(u"category-delete-dialog"_s, u"category-delete-cancel"_s);
             };
             QPointer<QDialog> dialog = openQuestion();
             ASSERT_TRUE(dialog);
             EXPECT_TRUE(saveScreen(u"category-delete-focus"_s));
             key(u"Return"_s);
             ASSERT_TRUE(closes(dialog));
             harness.settleData();
             EXPECT_EQ(harness.rows(), QStringList{u"İş"_s}) << "Return answered Vazgeç";

             // The second opening must start on the cancel button again, which awaitKeyboard
             // checks; only from there does a single Tab reach the confirm button.
             dialog = openQuestion();
             ASSERT_TRUE(dialog);
             key(u"Tab"_s);
             EXPECT_EQ(dialog->focusWidget()->objectName(), u"category-delete-confirm"_s);
             key(u"Return"_s);
             ASSERT_TRUE(closes(dialog));
             harness.settleData();
             EXPECT_EQ(harness.rows(), QStringList{}) << "Return on Sil deleted it";
             EXPECT_EQ(harness.message(), u"Kategori silindi."_s);
         }},
        {"Bugünün odağını seç", [] {
             today_page_fixture::TodayPageHarness screen;
             const qint64 report = screen.task("Rapor");
             screen.start();
             // Reads the choice from the database and not from the page; a null id becomes
             // nullopt, which stands for no chosen task.
             const auto focusOf = [&screen]() -> std::optional<qint64> {
                 const SqlValue id = screen.files.value(u"SELECT id FROM tasks WHERE is_current_focus = 1"_s);
                 return id.isNull() ? std::nullopt : std::optional(id.toInteger());
             };
             const auto openPicker = [&] {
                 click(screen.find(u"today-focus-choose"_s));
                 return awaitKeyboard(u"today-focus-picker"_s, u"today-focus-picker-cancel"_s);
             };
             QPointer<QDialog> picker = openPicker();
             ASSERT_TRUE(picker);
             key(u"Return"_s);
             ASSERT_TRUE(closes(picker));
             screen.settle();
             EXPECT_EQ(focusOf(), std::nullopt) << "Return answered Vazgeç";

             picker = openPicker();
             ASSERT_TRUE(picker);
             key(u"Tab"_s);
             // "Rapor" is the one task this case creates, so one Tab from the cancel button lands
             // on the button that carries its id.
             EXPECT_EQ(picker->focusWidget()->objectName(), u"today-focus-task-%1"_s.arg(report));
             EXPECT_TRUE(saveScreen(u"today-focus-picker-task-focus"_s));
             key(u"Return"_s);
             ASSERT_TRUE(closes(picker));
             screen.settle();
             EXPECT_EQ(focusOf(), report) << "Return on the task chose it";
         }},
        {"the budget entry form", [] {
             budget_page_fixture::BudgetPageHarness harness;
             harness.start();
             click(harness.find(u"budget-add"_s));
             // The title field has the focus here, not a button, so typing can start at once and
             // one Tab leads on to the amount.
             QPointer<QDialog> editor = awaitKeyboard(u"budget-entry-editor"_s, u"budget-entry-title"_s);
             ASSERT_TRUE(editor);
             type(u"Market"_s);
             key(u"Tab"_s);
             type(u"12,5"_s);
             EXPECT_TRUE(saveScreen(u"budget-entry-form-before-return"_s));
             key(u"Return"_s);
             ASSERT_TRUE(closes(editor)) << "Return in the amount pressed Ekle";
             harness.settleData();
             const auto rows = harness.files.query(u"SELECT title, amount_minor FROM budget_entries"_s, {});
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows.front().value(u"title"_s).toText(), u"Market"_s);
             // The comma is the decimal sign and the amount is kept in hundredths: 12,5 is 12.5 ×
             // 100 = 1250.
             EXPECT_EQ(rows.front().value(u"amount_minor"_s).toInteger(), 1250);
         }},
    };
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        dialog.run();
    }
}

// "Bu sürümde neler yeni?" needs no answer: Escape and the close button of the window
// manager's title bar end it, as "Atla" does.
TEST_F(DialogKeys, TheReleaseHighlightsCloseWithEscapeAndTheTitleBar)
{
    for (const bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "the title bar's close button" : "Escape");
        const testing::ScopedApplicationTheme theme(OrvelTheme::light());
        QWidget host;
        host.setObjectName(u"host-window"_s);
        host.resize(1100, 900);
        host.show();
        ASSERT_TRUE(waitForWindow(u"host-window"_s));
        // Counts the callback's calls, so a close reported twice fails the test just as one never
        // reported does.
        int closed = 0;
        showReleaseHighlights(&host, [&closed] { ++closed; });
        const QPointer<QDialog> dialog = qobject_cast<QDialog *>(waitForWindow(u"releaseHighlightsDialog"_s));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(waitUntilActive(dialog));
        if (titleBar) {
            // Openbox puts the close button last in the title bar, a square as high as the bar.
            const QRect frame = dialog->frameGeometry();
            // The frame's rectangle includes the title bar and geometry() does not, so the tops
            // differ by the bar's height: frame top 100 and content top 124 give 24.
            const int bar = dialog->geometry().top() - frame.top();
            ASSERT_GT(bar, 8) << "the window manager gave the dialog a title bar";
            EXPECT_TRUE(saveScreen(u"release-highlights-title-bar"_s));
            // Half a bar in from the right edge, and two pixels more, is inside that last square.
            // With a bar of 24, a right edge of 899 and a top of 100, the click goes to 885, 112.
            click(QPoint(frame.right() - bar / 2 - 2, frame.top() + bar / 2));
        } else {
            key(u"Escape"_s);
        }
        EXPECT_TRUE(closes(dialog));
        EXPECT_EQ(closed, 1);
    }
}

} // namespace
} // namespace orvel::x11_test
