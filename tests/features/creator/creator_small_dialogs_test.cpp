/*
 * Opens small creator dialogs over an empty window and checks what each hands to its callback. The
 * answer comes through the callback and not as a return value, so a test opens a dialog, waits for
 * it by its object name, works its widgets and then reads the captured result. An empty optional
 * means that the user gave up. The results are locals captured by reference, so a test has to
 * finish each dialog it opens.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "features/creator/ideas/creator_idea_task_editor.h"
#include "features/creator/creator_multi_select_dialog.h"
#include "features/creator/creator_name_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// The window only serves as parent of the dialogs. It is declared after the theme and so destroyed
// before it.
struct DialogWindow {
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    std::unique_ptr<QWidget> window = testing::showInWindow(new QWidget, QSize(900, 700));
};

// The name dialog gives the trimmed name, or nothing on "Vazgeç" or a dismissal.
TEST(CreatorNameEditor, GivesTheTrimmedNameOrNothing)
{
    DialogWindow shown;
    std::vector<std::optional<QString>> results;
    const auto open = [&](const QString &initial) {
        showCreatorNameEditor(shown.window.get(),
                              {.label = u"Kategori adı"_s, .title = u"Kategoriyi yeniden adlandır"_s,
                               .confirmText = u"Kaydet"_s, .initial = initial},
                              [&](std::optional<QString> name) { results.push_back(name); });
        return ContentCreationHarness::waitForDialog(u"creator-name-editor"_s);
    };
    QDialog *dialog = open(u"  Işıklar  "_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"creator-name-editor-save"_s)->text(), u"Kaydet"_s);
    // Return in the field is enough to confirm; the save button is not clicked.
    QTest::keyClick(dialog->findChild<QLineEdit *>(u"creator-name-editor-field"_s), Qt::Key_Return);
    testing::settle();
    dialog = open(QString());
    ContentCreationHarness::clickIn(dialog, u"creator-name-editor-cancel"_s);
    dialog = open(QString());
    dialog->reject();
    testing::settle();
    // Three entries for three dialogs: each one answers exactly once, and the caller cannot tell a
    // cancel from a dismissal.
    EXPECT_EQ(results, (std::vector<std::optional<QString>>{u"Işıklar"_s, std::nullopt, std::nullopt}));
}

// "Kaydet" gives the preselected ids still ticked (one of no option among them) before the
// newly ticked ones; without options there is only the text and nothing to save.
TEST(CreatorMultiSelectDialog, GivesTheTickedIdsInTheirOrder)
{
    DialogWindow shown;
    // The outer optional tells whether the callback has run, the inner one whether the user saved.
    // Assigning empty ids still fills the outer one, so a cancel leaves result set with nothing
    // inside, unlike reset(), which clears both levels.
    std::optional<std::optional<std::vector<qint64>>> result;
    showCreatorMultiSelectDialog(shown.window.get(),
                                 {.title = u"Kamera içerik fikirleri"_s,
                                  .emptyText = u"Önce bir içerik fikri ekleyin."_s,
                                  .options = {{1, u"Bir"_s}, {2, u"İki"_s}, {3, u"Üç"_s}},
                                  .selectedIds = {3, 99, 1}},
                                 [&](std::optional<std::vector<qint64>> ids) { result = ids; });
    QDialog *dialog = ContentCreationHarness::waitForDialog(u"creator-multi-select-dialog"_s);
    ASSERT_TRUE(dialog);
    // From 3, 99, 1, unticking 3 leaves 99, 1, and ticking 2 puts it at the end. No option has the
    // id 99, so nothing in the list can untick it and it is carried through.
    dialog->findChild<QCheckBox *>(u"creator-multi-select-2"_s)->setChecked(true);
    dialog->findChild<QCheckBox *>(u"creator-multi-select-3"_s)->setChecked(false);
    ContentCreationHarness::clickIn(dialog, u"creator-multi-select-save"_s);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ(**result, (std::vector<qint64>{99, 1, 2}));

    result.reset();
    showCreatorMultiSelectDialog(shown.window.get(),
                                 {.title = u"Boş"_s, .emptyText = u"Önce bir içerik fikri ekleyin."_s, .options = {}, .selectedIds = {}},
                                 [&](std::optional<std::vector<qint64>> ids) { result = ids; });
    dialog = ContentCreationHarness::waitForDialog(u"creator-multi-select-dialog"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"creator-multi-select-empty"_s)->text(), u"Önce bir içerik fikri ekleyin."_s);
    EXPECT_FALSE(dialog->findChild<QPushButton *>(u"creator-multi-select-save"_s)->isEnabled());
    ContentCreationHarness::clickIn(dialog, u"creator-multi-select-cancel"_s);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
}

// The task editor holds a preset priority to 1..5, starts at 3 without presets, and keeps
// itself open with "Görev adı yazın." for a blank title.
TEST(CreatorIdeaTaskEditor, PresetsAndRefusesABlankTitle)
{
    DialogWindow shown;
    std::optional<std::optional<CreatorIdeaTaskDraft>> result;
    // 9 lies above the range and comes out as 5, the nearest priority allowed.
    showCreatorIdeaTaskEditor(shown.window.get(), CreatorIdeaTaskDraft{.title = u"Kurgu"_s, .priority = 9}, std::nullopt,
                              [&](std::optional<CreatorIdeaTaskDraft> draft) { result = draft; });
    QDialog *dialog = ContentCreationHarness::waitForDialog(u"creator-idea-task-editor"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QComboBox *>(u"creator-idea-task-priority"_s)->currentText(), u"Öncelik 5"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Görev ekle"_s);
    ContentCreationHarness::clickIn(dialog, u"creator-idea-task-editor-cancel"_s);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);

    result.reset();
    showCreatorIdeaTaskEditor(shown.window.get(), std::nullopt, std::nullopt,
                              [&](std::optional<CreatorIdeaTaskDraft> draft) { result = draft; });
    dialog = ContentCreationHarness::waitForDialog(u"creator-idea-task-editor"_s);
    EXPECT_EQ(dialog->findChild<QComboBox *>(u"creator-idea-task-priority"_s)->currentText(), u"Öncelik 3"_s);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"creator-idea-task-date"_s)->text(), u"Planlanan tarih"_s);
    ContentCreationHarness::clickIn(dialog, u"creator-idea-task-editor-save"_s);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"creator-idea-task-editor-error"_s)->text(), u"Görev adı yazın."_s);
    // The callback has not run, so the dialog is still waiting and the same pointer serves for the
    // second try.
    EXPECT_FALSE(result);
    dialog->findChild<QLineEdit *>(u"creator-idea-task-title"_s)->setText(u" Başlık yaz "_s);
    ContentCreationHarness::clickIn(dialog, u"creator-idea-task-editor-save"_s);
    ASSERT_TRUE(result && *result);
    // The blanks around the title are trimmed, and the priority that nobody touched is returned as
    // the 3 the dialog opened with.
    EXPECT_EQ((*result)->title, u"Başlık yaz"_s);
    EXPECT_EQ((*result)->priority, 3);
    EXPECT_FALSE((*result)->plannedDate);
}

} // namespace
} // namespace orvel::content_creation_fixture
