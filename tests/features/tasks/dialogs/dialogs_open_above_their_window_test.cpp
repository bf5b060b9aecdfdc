/*
 * Opens the confirmation, both pickers, the edit dialog and the recurrence editor through one
 * table of callbacks, then checks how Qt has tied each new dialog to its owner. The first test
 * runs the table twice, from a label on a page and from a dialog already open there. Openers
 * return nothing to the test, so openedOver polls the page's children for a visible dialog,
 * leaving out the one already known. QPointers hold the dialogs because closing may destroy them.
 * The second test saves pictures in both themes instead of checking layout.
 */
#include "domain/models/task.h"
#include "features/shared/shared_components_fixture.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/tasks/dialogs/task_edit_dialog.h"
#include "features/tasks/recurrence/task_recurrence_editor.h"
#include "ui/dialogs/orvel_date_picker.h"
#include "ui/dialogs/orvel_time_picker.h"
#include "ui/widgets/widget_screenshot.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

Task plannedTask()
{
    return Task(TaskFields{.id = 7,
                           .syncId = u"task-7"_s,
                           .title = u"Fatura öde"_s,
                           .status = TaskStatus::planned,
                           .priority = 2,
                           .createdAt = Instant::local(2026, 3, 1, 9),
                           .updatedAt = Instant::local(2026, 3, 1, 9),
                           .plannedDate = Instant::local(2026, 3, 5),
                           .sortOrder = 1});
}

// The one dialog open over `window` that is not `except`, once it shows.
QDialog *openedOver(QWidget &window, const QDialog *except = nullptr)
{
    // Stays null if the wait runs out, so callers assert on the result before using it. With
    // several matches the last one listed wins, which is why an already open dialog has to be
    // passed as `except`.
    QDialog *found = nullptr;
    (void)QTest::qWaitFor([&] {
        // The search runs again on each poll, so a dialog created or shown late is still found.
        // findChildren is recursive, so it also reaches a dialog whose parent is another dialog
        // below `window`.
        for (QDialog *dialog : window.findChildren<QDialog *>())
            if (dialog != except && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

using Opener = std::function<void(QWidget *context)>;

// One row of the table: `name` labels a failure and `open` starts the dialog from a given context
// widget.
struct DialogKind {
    const char *name;
    Opener open;
};

// The openers share one signature, so the test can treat the kinds alike. Their answer callbacks
// are empty because the test looks at window relations and not at what the dialogs give back.
const DialogKind kDialogKinds[] = {
    {"confirmation",
     [](QWidget *context) {
         showTaskConfirmation(context, {u"task-delete"_s, u"Görevi sil"_s, u"Silinsin mi?"_s, u"Sil"_s}, [](bool) {});
     }},
    {"date picker",
     [](QWidget *context) {
         showOrvelDatePicker(context, Instant::local(2026, 3, 5), Instant::local(2026, 1, 1),
                             Instant::local(2026, 12, 31), [](auto) {});
     }},
    {"time picker", [](QWidget *context) { showOrvelTimePicker(context, QTime(9, 30), [](auto) {}); }},
    {"edit dialog", [](QWidget *context) { showTaskEditDialog(context, plannedTask(), [](auto) {}); }},
    {"recurrence editor",
     [](QWidget *context) {
         showTaskRecurrenceEditor(context, {.defaultStartDay = Instant::local(2026, 3, 5)}, [](auto) {});
     }},
};

// Each kind of dialog opens as the active window, transient for the window it was opened
// from, so the window system keeps it above; a picker opened from a dialog goes above that one.
TEST(DialogsOpenAboveTheirWindow, EveryKindIsTheActiveWindowAboveItsOwner)
{
    for (const bool overADialog : {false, true}) {
        for (const DialogKind &kind : kDialogKinds) {
            SCOPED_TRACE(std::string(kind.name) + (overADialog ? " over a dialog" : " over the page"));
            // A new page for each combination keeps dialogs of one case out of the search made in
            // the next.
            testing::ComponentPage page(OrvelTheme::dark(), 900);
            auto *content = new QLabel(u"Görevler"_s);
            page.add(content);
            page.show(700);

            // The owner is the page, but the context handed over is a label inside it. The checks
            // below therefore also prove that the dialog is parented to the context's window and
            // not to the context itself.
            QWidget *owner = &page.page;
            QWidget *context = content;
            QPointer<QDialog> first;
            if (overADialog) {
                showTaskConfirmation(context, {u"task-archive"_s, u"Arşivle"_s, u"Arşivlensin mi?"_s, u"Arşivle"_s},
                                     [](bool) {});
                // Over a dialog, the confirmation becomes both owner and context, so the page must
                // no longer be the parent of what opens next.
                first = openedOver(page.page);
                ASSERT_TRUE(first);
                owner = first;
                context = first;
            }
            kind.open(context);
            // Without a first dialog `first` is null and nothing is excluded. With one, it is
            // still visible and would otherwise match at once.
            QPointer<QDialog> dialog = openedOver(page.page, first);
            ASSERT_TRUE(dialog);
            // The native window has to exist before windowHandle() is read below; waiting for
            // exposure ensures that.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // Activation comes from the window system after showing, so it is waited for and not
            // read once.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }))
                << "active: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName())
                                                                : "none");
            EXPECT_EQ(dialog->parentWidget(), owner);
            // The widget parent and the native transient parent are separate relations. The second
            // is the one the window system uses for stacking.
            EXPECT_EQ(dialog->windowHandle()->transientParent(), owner->windowHandle());
            EXPECT_NE(dialog->windowModality(), Qt::NonModal);

            // Closes from the top down, then handles pending events before the page and its
            // children go out of scope.
            dialog->reject();
            if (first)
                first->reject();
            QApplication::processEvents();
        }
    }
}

// For a person to look at: the date picker in both themes, and a confirmation over its page.
TEST(DialogsOpenAboveTheirWindow, Screenshots)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        testing::ComponentPage page(dark ? OrvelTheme::dark() : OrvelTheme::light(), 900);
        auto *content = new QLabel(u"Görevler"_s);
        page.add(content);
        page.show(600);
        // Goes into the file names, giving for example date-picker-dark and date-picker-light, so
        // the second pass does not overwrite the first.
        const QString theme = dark ? u"dark"_s : u"light"_s;

        showOrvelDatePicker(content, Instant::local(2026, 3, 5), Instant::local(2026, 1, 1),
                            Instant::local(2026, 12, 31), [](auto) {});
        QPointer<QDialog> picker = openedOver(page.page);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
        EXPECT_TRUE(testing::saveScreenshot(*picker, u"date-picker-"_s + theme));
        picker->reject();
        QApplication::processEvents();

        showTaskConfirmation(content,
                             {u"task-delete"_s, u"Görevi sil"_s, u"Görev çöp kutusuna taşınır."_s, u"Sil"_s},
                             [](bool) {});
        // The closed picker is excluded in case it still exists; if it is already destroyed, the
        // QPointer passes null.
        QPointer<QDialog> confirmation = openedOver(page.page, picker);
        ASSERT_TRUE(confirmation);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirmation));
        // Takes the page along with the dialog, so the picture shows how the two sit together.
        EXPECT_TRUE(testing::saveScreenshotWith(page.page, *confirmation, u"dialog-over-page-"_s + theme));
        confirmation->reject();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace orvel
