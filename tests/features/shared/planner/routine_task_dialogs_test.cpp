/*
 * Drives the edit and delete dialogs of a routine task the way a user would, with key strokes and
 * mouse clicks, and checks the answer each one hands to its callback. The show functions return
 * while the dialog is still open, so a test waits for the window to be exposed, acts on child
 * widgets found by object name, and then looks at what the callback recorded. The edit dialog
 * answers with an optional title, the delete dialog with a bool. Both tables of cases run against
 * one parent window, with a new dialog for each case.
 */
#include "features/shared/planner/routine_task_dialogs.h"
#include "features/shared/shared_components_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The routines page the dialogs open from.
struct RoutinesWindow {
    RoutinesWindow() : page(OrvelTheme::dark(), 720)
    {
        page.add(new QLabel(u"Rutinler"_s));
        page.show(480);
    }
    testing::ComponentPage page;
};

// Looks a button up by object name. The check is an EXPECT because an ASSERT cannot be used in a
// function that returns a value, so the name of a missing button is in the test log before the
// caller uses the pointer.
QPushButton *button(QDialog &dialog, const char *name)
{
    auto *found = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

TEST(RoutineTaskEditDialog, OpensFilledAndFocusedAndNamesTheField)
{
    RoutinesWindow window;
    // The dialog is held by QPointer because it may delete itself once it is finished; the pointer
    // then reads as null instead of dangling.
    const QPointer<QDialog> dialog = showRoutineTaskEditDialog(&window.page.page, u"Kitap oku"_s, [](auto) {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->windowTitle(), u"Rutin görevini düzenle"_s);
    auto *field = dialog->findChild<QLineEdit *>(u"routine-task-title-field"_s);
    EXPECT_EQ(field->text(), u"Kitap oku"_s);
    // QDialog::focusWidget() names the child that has or would get the focus, so this holds even
    // where the platform does not activate the window.
    EXPECT_EQ(dialog->focusWidget(), field);
    const auto labels = dialog->findChildren<QLabel *>();
    // The label is searched by its visible text, and the buddy link then ties that text to the
    // field.
    const auto fieldLabel = std::find_if(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == u"Görev adı"_s; });
    ASSERT_NE(fieldLabel, labels.end());
    EXPECT_EQ((*fieldLabel)->buddy(), field);
    EXPECT_EQ(button(*dialog, "routine-task-cancel")->text(), u"Vazgeç"_s);
    EXPECT_EQ(button(*dialog, "routine-task-save")->text(), u"Kaydet"_s);
    EXPECT_TRUE(testing::saveScreenshot(*dialog, u"routine-task-edit-dialog"_s));
    dialog->reject();
}

TEST(RoutineTaskEditDialog, SavesTheTrimmedTitleAndNeverABlankOne)
{
    enum class End { save, enter, cancel, escape };
    // Where saveEnabled is false the listed way of ending has no effect, and the loop dismisses
    // the dialog itself afterwards. For three spaces and Enter, answers stays 0, then Escape
    // brings it to 1 with an empty result.
    const struct {
        const char *name;
        const char *typed;
        End end;
        bool saveEnabled;
        std::optional<QString> result;
    } cases[] = {
        {"Kaydet trims", "  Kitap oku  ", End::save, true, u"Kitap oku"_s},
        {"Enter saves like Kaydet", "   Sabah yuruyusu ", End::enter, true, u"Sabah yuruyusu"_s},
        {"Vazgeç gives nothing", "Baska", End::cancel, true, std::nullopt},
        {"a dismissal gives nothing", "Baska", End::escape, true, std::nullopt},
        {"blanks cannot be saved, by Enter or Kaydet", "   ", End::enter, false, std::nullopt},
        {"an empty field cannot be saved", "", End::save, false, std::nullopt},
    };
    RoutinesWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int answers = 0;
        // Starts as a text that no case expects, so a callback that never ran cannot pass for one
        // that gave nothing.
        std::optional<QString> result = u"unset"_s;
        // The callback writes to locals of this pass by reference, so the dialog has to be
        // finished before the pass ends.
        const QPointer<QDialog> dialog = showRoutineTaskEditDialog(&window.page.page, u"Kitap oku"_s, [&](auto title) {
            ++answers;
            result = title;
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto *field = dialog->findChild<QLineEdit *>(u"routine-task-title-field"_s);
        QPushButton *save = button(*dialog, "routine-task-save");
        // The dialog opens filled with the old title. Clearing it first makes the typed text the
        // whole title, and in the last case, where nothing is typed, leaves the field empty.
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(save->isEnabled(), c.saveEnabled);
        switch (c.end) {
        case End::save:
            QTest::mouseClick(save, Qt::LeftButton);
            break;
        case End::enter:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case End::cancel:
            QTest::mouseClick(button(*dialog, "routine-task-cancel"), Qt::LeftButton);
            break;
        case End::escape:
            QTest::keyClick(field, Qt::Key_Escape);
            break;
        }
        // A disabled save must block both the button and Enter: the dialog stays open and
        // unanswered. Escape then ends it, so the checks below are the same for every case.
        if (!c.saveEnabled) {
            ASSERT_TRUE(dialog && dialog->isVisible()) << "nothing happens while the title is blank";
            EXPECT_EQ(answers, 0);
            QTest::keyClick(field, Qt::Key_Escape);
        }
        // Passes both when the dialog is already deleted and when it is merely hidden.
        EXPECT_FALSE(dialog && dialog->isVisible());
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(result, c.result);
    }
}

TEST(RoutineTaskDeleteDialog, ConfirmsOnlyWithSil)
{
    enum class End { confirm, cancel, escape, close };
    const struct {
        const char *name;
        End end;
        bool confirmed;
    } cases[] = {
        {"Sil", End::confirm, true},
        {"Vazgeç", End::cancel, false},
        {"dismissed with Escape", End::escape, false},
        {"dismissed by closing", End::close, false},
    };
    RoutinesWindow window;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every answer is kept, so the one comparison at the end checks the value and also that
        // the callback ran exactly once.
        std::vector<bool> answers;
        const QPointer<QDialog> dialog = showRoutineTaskDeleteDialog(&window.page.page, u"Kitap oku"_s,
                                                                     [&](bool confirmed) { answers.push_back(confirmed); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowTitle(), u"Rutin görevi silinsin mi?"_s);
        auto *text = dialog->findChild<QLabel *>(u"routine-task-delete-text"_s);
        EXPECT_EQ(text->text(), u"“Kitap oku” kalıcı olarak silinecek."_s);
        EXPECT_EQ(text->textFormat(), Qt::PlainText) << "a title is shown as typed, never as markup";
        EXPECT_EQ(button(*dialog, "routine-task-delete")->text(), u"Sil"_s);
        // The dialog looks the same in all four cases, so one picture is enough.
        if (c.end == End::confirm) {
            EXPECT_TRUE(testing::saveScreenshot(*dialog, u"routine-task-delete-dialog"_s));
        }
        switch (c.end) {
        case End::confirm:
            QTest::mouseClick(button(*dialog, "routine-task-delete"), Qt::LeftButton);
            break;
        case End::cancel:
            QTest::mouseClick(button(*dialog, "routine-task-cancel"), Qt::LeftButton);
            break;
        case End::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case End::close:
            // QDialog treats a close as a rejection, which is why closing has to answer false just
            // as Escape does.
            dialog->close();
            break;
        }
        // The braces make a vector of one element holding the expected answer, not a vector of a
        // given size.
        EXPECT_EQ(answers, std::vector<bool>{c.confirmed});
    }
}

} // namespace
} // namespace orvel
