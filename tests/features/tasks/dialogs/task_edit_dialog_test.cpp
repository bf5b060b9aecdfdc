/*
 * Drives the task edit dialog as a user would, through clicks and key presses on children found by
 * object name, and reads the outcome from the callback given to showTaskEditDialog. That callback
 * receives the edited task on saving and an empty optional on dismissal. The tests cover the
 * initial contents, the ways to finish, the refusal of a blank title, the nested date pickers and
 * the growing description field. Each opens the dialog over a shown page and waits for exposure
 * before sending input or measuring.
 */
#include "features/tasks/dialogs/task_edit_dialog.h"

#include "domain/models/task.h"
#include "features/shared/shared_components_fixture.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace orvel {
namespace task_edit_dialog_test {

// The tasks page the dialog opens over.
struct TasksWindow {
    // The page is shown in the constructor, so a dialog can be opened over it as soon as the
    // object exists.
    TasksWindow() : page(OrvelTheme::light(), 900)
    {
        page.add(new QLabel(u"Görevler"_s));
        page.show(700);
    }
    testing::ComponentPage page;
};

// Fields without a control tested here, such as the sort order 4.5, parent 2 and category 8, hold
// distinct values so that losing one on save shows up in the comparison. The due date and the
// priority flag are left unset, which gives the tests an empty day and an unchecked box to start
// from.
Task editedTask()
{
    return Task(TaskFields{.id = 12,
                           .syncId = u"task-12"_s,
                           .title = u"Haftalık rapor"_s,
                           .description = u"Satış rakamları"_s,
                           .status = TaskStatus::planned,
                           .priority = 3,
                           .estimatedMinutes = 45,
                           .createdAt = Instant::local(2026, 3, 1, 9),
                           .updatedAt = Instant::local(2026, 3, 1, 9),
                           .plannedDate = Instant::local(2026, 3, 5),
                           .sortOrder = 4.5,
                           .parentId = 2,
                           .categoryId = 8});
}

// A missing child is reported with its name, but null is still returned: an ASSERT cannot be used
// in a function that returns a value.
template <class W>
W *child(QWidget &parent, const char *name)
{
    auto *found = parent.findChild<W *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// The date picker open over the dialog, once it is shown.
QDialog *openPicker(QDialog &dialog)
{
    // The picker is recognised by its calendar, and window() then climbs from there to the dialog
    // around it. Visibility is part of the condition because a calendar can exist before it is
    // shown.
    QCalendarWidget *calendar = nullptr;
    (void)QTest::qWaitFor([&] {
        calendar = dialog.findChild<QCalendarWidget *>(u"orvel-date-picker-calendar"_s);
        return calendar && calendar->isVisible();
    });
    EXPECT_TRUE(calendar) << "no date picker opened";
    return calendar ? qobject_cast<QDialog *>(calendar->window()) : nullptr;
}

// Replaces the old text by key presses, so the field handles the input as it would from a user.
// Selecting all first lets one Backspace empty it.
void type(QLineEdit *field, const QString &text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

TEST(TaskEditDialog, ShowsTheTasksFieldsAndDays)
{
    TasksWindow window;
    const QPointer<QDialog> dialog = showTaskEditDialog(&window.page.page, editedTask(), [](auto) {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), u"Görevi düzenle"_s);
    auto *title = child<QLineEdit>(*dialog, "task-edit-title");
    EXPECT_EQ(title->text(), u"Haftalık rapor"_s);
    // focusWidget() gives the focus within the dialog, whether or not it is the active window.
    EXPECT_EQ(dialog->focusWidget(), title);
    EXPECT_EQ(child<QPlainTextEdit>(*dialog, "task-edit-description")->toPlainText(), u"Satış rakamları"_s);
    // Labels with a buddy are the captions tied to an input. The filter leaves out other labels,
    // such as the subtitle of the checkbox.
    QStringList labels;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->buddy())
            labels << label->text();
    EXPECT_EQ(labels, QStringList({u"Görev"_s, u"Açıklama"_s}));
    auto *prioritized = child<QCheckBox>(*dialog, "task-edit-prioritized");
    EXPECT_EQ(prioritized->text(), u"Önceliklendir"_s);
    EXPECT_FALSE(prioritized->isChecked());
    EXPECT_EQ(child<QLabel>(*dialog, "task-edit-prioritized-subtitle")->text(),
              u"Görev listesinde kendi grubunun üstüne çıkar."_s);
    EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-planned-date")->text(), u"Planlanan: 05.03.2026"_s);
    auto *clearPlanned = child<QPushButton>(*dialog, "task-edit-planned-date-clear");
    EXPECT_TRUE(clearPlanned->isVisible());
    EXPECT_EQ(clearPlanned->text(), u"Planlanan tarihi kaldır"_s);
    EXPECT_EQ(clearPlanned->iconSize(), QSize(17, 17));
    EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-due-date")->text(), u"Kesin son tarih ekle"_s);
    // The clear button exists even with no day set, but stays hidden until there is something to
    // remove.
    EXPECT_FALSE(child<QPushButton>(*dialog, "task-edit-due-date-clear")->isVisible());
    EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-cancel")->text(), u"Vazgeç"_s);
    EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-save")->text(), u"Kaydet"_s);
    EXPECT_LE(child<QScrollArea>(*dialog, "task-edit-scroll")->width(), 520);
    // Every control fits: nothing is cut off by the scroll area.
    auto *scroll = child<QScrollArea>(*dialog, "task-edit-scroll");
    // The viewport must be at least as tall as the content asks for, otherwise part of the form
    // would need scrolling.
    EXPECT_GE(scroll->viewport()->height(), scroll->widget()->sizeHint().height());
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"task-edit-dialog"_s));

    dialog->reject();
}

TEST(TaskEditDialog, SavesTheTrimmedFieldsAndKeepsEverythingElse)
{
    // The ways to finish: two that save and two that dismiss.
    enum class End { save, enter, cancel, escape };
    // Each row gives the edits, the way to finish and the expected outcome. A null text leaves the
    // field alone, while a blank one is an edit: "   " as description is saved as "". Rows that do
    // not save have no expected texts.
    const struct {
        const char *name;
        const char *title;       // typed over the title; none keeps it
        const char *description; // put into the description; none keeps it
        bool clearPlanned;
        bool togglePrioritized;
        End end;
        bool saved;
        const char *savedTitle;
        const char *savedDescription;
    } cases[] = {
        {"Kaydet trims both texts, inner blanks and breaks stay", "  Rapor  yaz  ", "  satır 1\nsatır  2 \n ", false,
         false, End::save, true, "Rapor  yaz", "satır 1\nsatır  2"},
        {"Enter in the title saves as Kaydet does", " Sunum ", nullptr, false, false, End::enter, true, "Sunum",
         "Satış rakamları"},
        {"a removed planned day is saved as none", nullptr, nullptr, true, false, End::save, true, "Haftalık rapor",
         "Satış rakamları"},
        {"the flag is saved", nullptr, "   ", false, true, End::save, true, "Haftalık rapor", ""},
        {"Vazgeç gives nothing", "Baska", nullptr, true, true, End::cancel, false, nullptr, nullptr},
        {"a dismissal gives nothing", "Baska", nullptr, false, false, End::escape, false, nullptr, nullptr},
    };
    // The cases share one page, and each opens a dialog of its own over it.
    TasksWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int answers = 0;
        std::optional<Task> result;
        const Task original = editedTask();
        // Taken before the dialog opens, as the lower bound for the new update time.
        const Instant before = Instant::now();
        // Counting the calls shows that each ending answers once, a dismissal included; a stored
        // result alone would not reveal a second call.
        const QPointer<QDialog> dialog = showTaskEditDialog(&window.page.page, original, [&](std::optional<Task> edited) {
            ++answers;
            result = std::move(edited);
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto *title = child<QLineEdit>(*dialog, "task-edit-title");
        if (c.title)
            type(title, QString::fromUtf8(c.title));
        // Set directly instead of typed, so the line breaks in the text arrive as they are.
        if (c.description)
            child<QPlainTextEdit>(*dialog, "task-edit-description")->setPlainText(QString::fromUtf8(c.description));
        if (c.clearPlanned) {
            // The button text is checked right after the click, so the cleared day must show
            // before anything is saved.
            QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-planned-date-clear"), Qt::LeftButton);
            EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-planned-date")->text(), u"Planlanan tarih ekle"_s);
        }
        // The click goes near the left edge at half height, where the check indicator is. The
        // default point, the centre of the widget, can fall outside the part of a wide checkbox
        // that reacts.
        if (c.togglePrioritized)
            QTest::mouseClick(child<QCheckBox>(*dialog, "task-edit-prioritized"), Qt::LeftButton,
                              {}, QPoint(8, child<QCheckBox>(*dialog, "task-edit-prioritized")->height() / 2));
        switch (c.end) {
        case End::save:
            QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-save"), Qt::LeftButton);
            break;
        case End::enter:
            QTest::keyClick(title, Qt::Key_Return);
            break;
        case End::cancel:
            QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-cancel"), Qt::LeftButton);
            break;
        case End::escape:
            QTest::keyClick(title, Qt::Key_Escape);
            break;
        }
        // The dialog may already be destroyed, so the pointer is tested before its visibility. The
        // answer is expected straight away, with no event processing between the closing input and
        // the count.
        EXPECT_FALSE(dialog && dialog->isVisible());
        ASSERT_EQ(answers, 1);
        // Stops the test on a mismatch, so the optional is not read below while empty.
        ASSERT_EQ(result.has_value(), c.saved);
        if (!c.saved)
            continue;
        EXPECT_FALSE(result->updatedAt().isBefore(before));
        EXPECT_FALSE(result->updatedAt().isAfter(Instant::now()));
        // Starts from the original and changes just what the case edits, so a field altered by
        // mistake makes the comparison fail. The update time is copied from the result because its
        // exact value cannot be known, and was bounded above. The toggle equals the expected flag
        // since the task starts without it.
        const Task expected = original.copyWith({.title = QString::fromUtf8(c.savedTitle),
                                                 .description = QString::fromUtf8(c.savedDescription),
                                                 .updatedAt = result->updatedAt(),
                                                 .plannedDate = c.clearPlanned ? std::nullopt : original.plannedDate(),
                                                 .isPrioritized = c.togglePrioritized});
        EXPECT_EQ(result->fields(), expected.fields());
    }
}

TEST(TaskEditDialog, ABlankTitleKeepsTheDialogOpen)
{
    TasksWindow window;
    int answers = 0;
    const QPointer<QDialog> dialog = showTaskEditDialog(&window.page.page, editedTask(), [&](auto) { ++answers; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *title = child<QLineEdit>(*dialog, "task-edit-title");
    // Three spaces are not an empty text, so this also checks that the title is judged after
    // trimming.
    type(title, u"   "_s);
    // Both ways to save are tried in turn, and neither may close the dialog or call back.
    QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-save"), Qt::LeftButton);
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(child<QPushButton>(*dialog, "task-edit-save")->isEnabled());
    EXPECT_EQ(answers, 0);
    // Dismissing now gives the first answer, which shows that the refused saves had not used it
    // up.
    dialog->reject();
    EXPECT_EQ(answers, 1);
}

TEST(TaskEditDialog, PickersStartOnTheDayOrTodayAndOnlyAPickChangesIt)
{
    TasksWindow window;
    std::optional<Task> result;
    const QPointer<QDialog> dialog =
        showTaskEditDialog(&window.page.page, editedTask(), [&](std::optional<Task> edited) { result = edited; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-planned-date"), Qt::LeftButton);
    QDialog *picker = openPicker(*dialog);
    ASSERT_TRUE(picker);
    EXPECT_EQ(child<QLabel>(*picker, "orvel-date-picker-help")->text(), u"Görev için planlanan tarih seç"_s);
    EXPECT_EQ(child<QPushButton>(*picker, "orvel-date-picker-cancel")->text(), u"Vazgeç"_s);
    EXPECT_EQ(child<QPushButton>(*picker, "orvel-date-picker-confirm")->text(), u"Seç"_s);
    auto *calendar = child<QCalendarWidget>(*picker, "orvel-date-picker-calendar");
    // The planned day is set, so the picker starts on it.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 5));
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    // Moves the selection and then cancels, so the button must keep 05.03.2026.
    calendar->setSelectedDate(QDate(2026, 4, 1));
    QTest::mouseClick(child<QPushButton>(*picker, "orvel-date-picker-cancel"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-planned-date")->text(), u"Planlanan: 05.03.2026"_s);

    QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-due-date"), Qt::LeftButton);
    picker = openPicker(*dialog);
    ASSERT_TRUE(picker);
    EXPECT_EQ(child<QLabel>(*picker, "orvel-date-picker-help")->text(), u"Görev için kesin son tarih seç"_s);
    calendar = child<QCalendarWidget>(*picker, "orvel-date-picker-calendar");
    // With no due date to start from, the picker opens on the current day.
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    calendar->setSelectedDate(QDate(2026, 3, 20));
    QTest::mouseClick(child<QPushButton>(*picker, "orvel-date-picker-confirm"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>(*dialog, "task-edit-due-date")->text(), u"Kesin son: 20.03.2026"_s);
    EXPECT_TRUE(child<QPushButton>(*dialog, "task-edit-due-date-clear")->isVisible());
    // The new due date shows its clear button, which changes the layout; pending events have to
    // run before the heights are compared.
    QApplication::processEvents();
    auto *scroll = child<QScrollArea>(*dialog, "task-edit-scroll");
    EXPECT_GE(scroll->viewport()->height(), scroll->widget()->sizeHint().height()) << "the dialog grew with the row";
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"task-edit-dialog-both-days"_s));

    QTest::mouseClick(child<QPushButton>(*dialog, "task-edit-save"), Qt::LeftButton);
    ASSERT_TRUE(result);
    // The selection of 1 April was cancelled, so 5 March is saved.
    EXPECT_EQ(result->plannedDate(), Instant::local(2026, 3, 5));
    // A picked day is stored as local midnight, with no time of day from the moment of picking.
    EXPECT_EQ(result->dueDate(), localMidnight(QDate(2026, 3, 20)));
}

TEST(TaskEditDialog, DescriptionShowsTwoToFiveLines)
{
    TasksWindow window;
    const QPointer<QDialog> dialog = showTaskEditDialog(&window.page.page, editedTask(), [](auto) {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *description = child<QPlainTextEdit>(*dialog, "task-edit-description");
    // Joins the given number of equal short lines without a trailing break, so 3 gives three lines
    // and not four. Events are processed before measuring because the field resizes through the
    // layout.
    const auto heightFor = [&](int lines) {
        QStringList text;
        for (int line = 0; line < lines; ++line)
            text << u"satır"_s;
        description->setPlainText(text.join(u'\n'));
        QApplication::processEvents();
        return description->height();
    };
    // The base value: one line already gets the height of two, so the next check expects no
    // change.
    const int one = heightFor(1);
    EXPECT_EQ(heightFor(2), one);
    EXPECT_GT(heightFor(3), one);
    EXPECT_GT(heightFor(5), heightFor(4));
    // Past five lines the field stops growing: nine lines get the same height as five.
    EXPECT_EQ(heightFor(9), heightFor(5));
    dialog->reject();
}

} // namespace task_edit_dialog_test
} // namespace orvel
