#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/notes/history/notes_history_picker.h"
#include "note_other_process_fixture.h"
#include "providers/provider_test_support.h"
#include "qstring_printing.h"
#include "services/recovery/pending_editor_saves.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The note page's answers to another process on the same file.
class NoteDocumentPageOtherProcessTest : public testing::NoteOtherProcessTest {
protected:
    AlertDialog *askReload()
    {
        page->paneEditor(0)->findChild<QPushButton *>(u"creator-editor-status-action"_s)->click();
        settle();
        for (AlertDialog *dialog : window.findChildren<AlertDialog *>(u"note-document-reload-dialog"_s))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The window's close barrier: every registered editor's close flush; none when it did not
    // answer within the barrier's 5 s.
    static std::optional<bool> closeBarrier()
    {
        std::optional<bool> answer;
        PendingEditorSaves::instance().flushAll([&answer](bool saved) { answer = saved; });
        testing::waitUntil([&answer] { return answer.has_value(); });
        return answer;
    }
};

// The other window saves first: this one follows into the conflict, its own save is refused
// aloud, "Güncel notu yükle?" answers both of its buttons, the reload brings the other
// window's text while this window's typing stays a recoverable draft, and the window closes.
TEST_F(NoteDocumentPageOtherProcessTest, TheOtherWindowsSaveIsFollowedReloadedAndTheWindowCloses)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const NoteDocument note = openBesideTheOtherWindowsSave();
    ASSERT_TRUE(page->session()->hasConflict());
    EXPECT_EQ(status(), u"Dış değişiklik var · taslak korunuyor"_s);
    type(controller(), u" A"_s);
    page->findChild<QPushButton *>(u"note-document-save"_s)->click();
    settle();
    EXPECT_EQ(errorLine(), u"Not kaydedilmedi: başka bir yerde değişti. Yazdıklarınız taslakta korunuyor; güncel "
                           "notu yükleyin veya sürümleri inceleyin."_s);
    EXPECT_EQ(storedContent(note).plainText(), u"Plan B"_s) << "the conflict saves nothing";

    const NoteDocumentSession *conflicted = page->session();
    QPointer<AlertDialog> question = askReload();
    ASSERT_TRUE(question);
    question->cancelButton()->click();
    settle();
    EXPECT_TRUE(question.isNull() || !question->isVisible());
    EXPECT_EQ(page->session(), conflicted) << "\"Vazgeç\" keeps the open text";
    EXPECT_EQ(controller().value().text, u"Plan A"_s);

    question = askReload();
    ASSERT_TRUE(question);
    question->confirmButton()->click();
    settle();
    ASSERT_TRUE(page->session());
    EXPECT_NE(page->session(), conflicted);
    EXPECT_FALSE(page->session()->hasConflict());
    EXPECT_EQ(controller().value().text, u"Plan B"_s);
    EXPECT_EQ(status(), u"Kaydedildi"_s);
    EXPECT_EQ(errorLine(), QString());
    EXPECT_EQ(draftTexts(note), QStringList{u"Plan A"_s}) << "the replaced text is kept";
    ASSERT_TRUE(draftOffer());
    EXPECT_TRUE(draftOffer()->isVisibleTo(page));

    EXPECT_EQ(closeBarrier(), true);
    EXPECT_LT(elapsed.elapsed(), 5000);
}

// A window whose only unsaved text is the draft a conflict holds closes within the barrier's
// bounds, and leaves that text recoverable.
TEST_F(NoteDocumentPageOtherProcessTest, AWindowInAConflictClosesWithItsTypingKeptAsADraft)
{
    const NoteDocument note = openBesideTheOtherWindowsSave();
    ASSERT_TRUE(page->session()->hasConflict());
    type(controller(), u" A"_s);

    QElapsedTimer closing;
    closing.start();
    EXPECT_EQ(closeBarrier(), true);
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(draftTexts(note), QStringList{u"Plan A"_s});
    EXPECT_EQ(storedContent(note).plainText(), u"Plan B"_s);

    EXPECT_FALSE(stack->maybePop()) << "the page leaves once its text is safe";
    settle();
    EXPECT_TRUE(page.isNull());
}

// A run killed while typing left a draft: the note opens on its stored text and offers the
// draft at once; the offer opens the history with the draft in it.
TEST_F(NoteDocumentPageOtherProcessTest, ADraftLeftByAKilledRunIsOfferedWhereTheNoteOpens)
{
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}}));
    QProcess killed;
    otherProcessTypes(note, u" çökmeden önce"_s, "typed", killed);
    // Killed once the draft, written 150 ms after the last keystroke, holds everything typed.
    ASSERT_TRUE(testing::waitUntil([&] { return draftTexts(note) == QStringList{u"Plan çökmeden önce"_s}; }));
    stop(killed);
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);

    open(note);
    EXPECT_EQ(controller().value().text, u"Plan"_s);
    ASSERT_TRUE(draftOffer());
    ASSERT_TRUE(draftOffer()->isVisibleTo(page));
    EXPECT_EQ(draftOffer()->text(), u"Kurtarma taslakları var · İncele"_s);
    screenshot(u"note_document_page_draft_offered"_s);

    draftOffer()->click();
    settle();
    auto *picker = window.findChild<NotesHistoryPicker *>(u"notes-history-picker"_s);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    auto *list = picker->findChild<QListWidget *>(u"notes-history-list"_s);
    EXPECT_EQ(list->findItems(u"Kurtarma taslağı · kaynak sürüm 1"_s, Qt::MatchContains).size(), 1);
    EXPECT_EQ(draftTexts(note), QStringList{u"Plan çökmeden önce"_s});
}

// Without a draft left behind nothing is offered.
TEST_F(NoteDocumentPageOtherProcessTest, ANoteWithoutDraftsOffersNone)
{
    open(createNote(columns({{paragraph(u"a1"_s, u"Plan"_s)}})));
    ASSERT_TRUE(draftOffer());
    EXPECT_FALSE(draftOffer()->isVisibleTo(page));
}

} // namespace
} // namespace orvel
