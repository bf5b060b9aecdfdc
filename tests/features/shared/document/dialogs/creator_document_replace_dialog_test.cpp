/*
 * Drives the find-and-replace dialog through its widgets, over two live editor columns, and checks
 * the counts, preview rows, messages and button states it shows. The fixture owns both column
 * controllers and plays the host: its apply callback runs a plan while hostAccepts is true, and
 * the dialog's answers collect in results. SetUp builds only the documents, so a test calls open()
 * before it types, reviews and applies. Edits made straight on a controller after a review show
 * how the reviewed plan goes stale.
 */
#include "features/shared/document/dialogs/creator_document_replace_dialog.h"

#include "data/repositories/document_recovery_fixture.h"
#include "features/shared/recovery/recovery_dialog_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

CreatorIdeaDocumentBlock textBlock(const QString &title)
{
    CreatorIdeaDocumentBlock value;
    value.title = title;
    value.createdAt = Instant::utc(2024, 3, 1, 9);
    return value;
}

// Reads the live rows in document order, so one comparison covers their text, their number and
// their order.
QStringList titles(const EditorDocumentController &controller)
{
    QStringList texts;
    for (const EditorRow &row : controller.rows())
        texts << row.title();
    return texts;
}

// "Belgede Bul ve Değiştir" over the stored idea of a real file as its editor loads it and a
// second live column.
class CreatorDocumentReplaceDialogTest : public testing::DocumentRecoveryTest {
protected:
    void SetUp() override
    {
        DocumentRecoveryTest::SetUp();
        first = EditorDocumentController::fromTasks(storedTasks());
        second = std::make_unique<EditorDocumentController>(
            QList<CreatorIdeaDocumentBlock>{textBlock(u"kurgu ve çekim"_s), textBlock(u"KURGU sonu"_s)});
    }
    void TearDown() override
    {
        // The dialog was handed raw pointers to the controllers, so it goes first; they stay alive
        // until the fixture itself is destroyed.
        window.reset();
        DocumentRecoveryTest::TearDown();
    }
    void open()
    {
        // The window before goes first, so that its theme scope ends before the next one begins.
        window.reset();
        window = std::make_unique<testing::RecoveryDialogWindow>(900, 760);
        window->dialog = showCreatorDocumentReplaceDialog(
            &window->page.page,
            {{{0, first.get()}, {1, second.get()}}, available,
             [this](const CreatorDocumentReplacePlan &plan) {
                 // Counted before the decision, so an attempt the host refuses still shows up
                 // here.
                 ++applies;
                 // The short circuit matters: with hostAccepts false the plan does not run at all.
                 // A plan that changes nothing counts as a failure too.
                 return hostAccepts && plan.apply() > 0;
             },
             u"Geri almak için her sütunda Geri Al’ı kullanın; değişiklikler otomatik kaydedilir."_s},
            [this](std::optional<int> changed) { results.push_back(changed); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->dialog));
    }
    void type(const QString &key, const QString &text)
    {
        // Replaces the whole text in one step; the events are then processed so that queued
        // updates land before the caller reads the dialog.
        window->find<QLineEdit>(key)->setText(text);
        QApplication::processEvents();
    }
    QString message() const
    {
        auto *line = window->find<QLabel>(u"creator-document-replace-message"_s);
        // A hidden line reads as empty, so text left over in the label cannot pass for a message
        // on show.
        return line->isVisibleTo(window->dialog) ? line->text() : QString();
    }
    QStringList previewRows() const
    {
        QStringList texts;
        for (QLabel *row : window->find(u"creator-document-replace-preview-list"_s)->findChildren<QLabel *>())
            texts << row->text();
        return texts;
    }
    QString count() const { return window->find<QLabel>(u"creator-document-replace-result-count"_s)->text(); }

    // Declared before the window: members are destroyed in reverse order, so the window goes
    // before the controllers it points to.
    std::unique_ptr<EditorDocumentController> first, second;
    std::shared_ptr<CreatorRecoveryAvailability> available = std::make_shared<CreatorRecoveryAvailability>();
    std::unique_ptr<testing::RecoveryDialogWindow> window;
    // One entry per answer, so an empty vector means the dialog has not answered, and a second
    // answer would show as well.
    std::vector<std::optional<int>> results;
    int applies = 0;
    bool hostAccepts = true;
};

TEST_F(CreatorDocumentReplaceDialogTest, AppliesTheReviewedPlanToEveryColumnAndReturnsTheChangedCount)
{
    open();
    EXPECT_EQ(message(), u"Aranacak metni girin."_s);
    EXPECT_FALSE(window->enabled(u"creator-document-replace-review"_s));
    type(u"creator-document-replace-query"_s, u"kurgu"_s);
    type(u"creator-document-replace-text"_s, u"Kurgu"_s);
    window->click(u"creator-document-replace-review"_s);
    // "Kurgu" already reads so in the first column; the other two differ in case.
    EXPECT_EQ(count(), u"3 eşleşme · 2 değişecek · 1 sütun"_s);
    // A column whose matches already read as wanted is still listed, but the column total above
    // leaves it out.
    EXPECT_EQ(previewRows(),
              (QStringList{u"1. sütun\n1 eşleşme · 0 değişecek"_s, u"2. sütun\n2 eşleşme · 2 değişecek"_s}));
    EXPECT_EQ(window->find<QPushButton>(u"creator-document-replace-review"_s)->text(), u"Önizlemeyi yenile"_s);
    window->screenshot(u"creator-document-replace-dialog"_s);
    window->click(u"creator-document-replace-apply"_s);
    EXPECT_EQ(results, (std::vector<std::optional<int>>{2}));
    EXPECT_EQ(titles(*second), (QStringList{u"Kurgu ve çekim"_s, u"Kurgu sonu"_s}));
    EXPECT_EQ(titles(*first), (QStringList{u"Giriş"_s, u"Çekim"_s, u"Kurgu"_s}));
}

TEST_F(CreatorDocumentReplaceDialogTest, AnEditAfterTheReviewStalesThePlanAndNothingIsApplied)
{
    open();
    type(u"creator-document-replace-query"_s, u"Çekim"_s);
    type(u"creator-document-replace-text"_s, u"Sahne"_s);
    window->click(u"creator-document-replace-review"_s);
    EXPECT_TRUE(window->enabled(u"creator-document-replace-apply"_s));

    // A caret at 0 makes the replacement a plain insertion, and going through the controller
    // leaves the dialog's own inputs untouched.
    second->setSelection(EditorTextSelection::collapsed(0));
    second->replaceSelection(u"x"_s);
    QApplication::processEvents();
    EXPECT_EQ(message(), u"Belge değişti veya yazım sürüyor. Sonuçları yeniden önizleyin."_s);
    EXPECT_FALSE(window->enabled(u"creator-document-replace-apply"_s));
    // Emits the signal directly, since a click on a disabled button would do nothing. The handler
    // itself must therefore refuse the stale plan.
    window->find<QPushButton>(u"creator-document-replace-apply"_s)->clicked();
    EXPECT_EQ(applies, 0);
    EXPECT_EQ(titles(*first), (QStringList{u"Giriş"_s, u"Çekim"_s, u"Kurgu"_s}));
    window->screenshot(u"creator-document-replace-stale"_s);

    // Typing changes the inputs; typing the old text back and reviewing again makes it applicable.
    type(u"creator-document-replace-text"_s, u"Sahn"_s);
    window->click(u"creator-document-replace-review"_s);
    type(u"creator-document-replace-text"_s, u"Sahne"_s);
    EXPECT_EQ(message(), u"Arama, değiştirme metni veya kapsam değişti. Yeniden önizleme yapın."_s);
    window->click(u"creator-document-replace-review"_s);
    // The plan is fresh at this point, so the refusal below comes from the host alone, and the
    // dialog must stay without an answer.
    hostAccepts = false;
    window->click(u"creator-document-replace-apply"_s);
    EXPECT_EQ(message(), u"Belge değişti. Hiçbir değişiklik uygulanmadı; yeniden önizleyin."_s);
    EXPECT_TRUE(results.empty());
}

TEST_F(CreatorDocumentReplaceDialogTest, ScopeNothingFoundAndUnusableInputs)
{
    open();
    // Index 2 narrows the search to the second column, hence the single preview row; the first
    // test leaves the default and gets both columns.
    window->find<QComboBox>(u"creator-document-replace-scope"_s)->setCurrentIndex(2);
    type(u"creator-document-replace-query"_s, u"sonu"_s);
    window->click(u"creator-document-replace-review"_s);
    EXPECT_EQ(previewRows(),
              (QStringList{u"2. sütun\n1 eşleşme · 1 değişecek"_s}));
    type(u"creator-document-replace-query"_s, u"yok"_s);
    window->click(u"creator-document-replace-review"_s);
    EXPECT_EQ(count(), u"0 eşleşme · 0 değişecek · 0 sütun"_s);
    EXPECT_TRUE(window->has(u"creator-document-replace-preview-list"_s));
    EXPECT_FALSE(window->enabled(u"creator-document-replace-apply"_s));
    // U+2028 is the Unicode line separator, so this counts as two lines although it holds no
    // newline character.
    type(u"creator-document-replace-query"_s, u"a\u2028b"_s);
    // The reviewed plan's staleness comes before the input's own fault.
    EXPECT_EQ(message(), u"Arama, değiştirme metni veya kapsam değişti. Yeniden önizleme yapın."_s);
    EXPECT_FALSE(window->enabled(u"creator-document-replace-review"_s));
    // A new dialog has no reviewed plan, which lets the message about the input itself come
    // through.
    window->dialog->reject();
    open();
    type(u"creator-document-replace-query"_s, u"a\u2028b"_s);
    EXPECT_EQ(message(), u"Arama ve yeni metin tek satır olmalı."_s);
    // The dialog shares this object, so the change reaches it while it is open.
    available->set(false);
    EXPECT_TRUE(window->has(u"creator-document-replace-unavailable"_s));
    EXPECT_FALSE(window->enabled(u"creator-document-replace-scope"_s));
}

} // namespace
} // namespace orvel
