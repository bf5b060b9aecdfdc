#include "app/startup/started_program.h"
#include "data/app_settings_rows.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/session/document_editing_session.h"
#include "features/notes/archive/notes_archive_page.h"
#include "features/notes/note_document_page.h"
#include "features/notes/pasted_note_lines.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/widgets/alert_dialog.h"
#include "providers/notes/notes_providers.h"
#include "providers/shell/release_highlights_controller.h"

#include "x11_desktop.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace orvel::x11_test {
namespace {

const QString kTooLarge = u"Not kaydedilemiyor: Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını aşıyor. "
                          "Yazdıklarınız kurtarma taslağında korunuyor."_s;

// The program's window on the desktop, started as the program starts it over one data folder,
// closed through the window manager and started again. What the test is about goes through the
// X server: the clipboard, the keyboard and the window manager's close. The way to the note (the
// sidebar, the name dialog, the note's row) is clicked through the toolkit: just after the start
// the window manager may still be moving the window, and a pointer aimed where the toolkit
// believes a button stands can miss it.
class NoteTooLargeToSaveWindow : public X11Desktop {
protected:
    // The first run's tour and release highlights seen already, as after a first start.
    void SetUp() override
    {
        X11Desktop::SetUp();
        testing::storeAppSetting(files, u"app_tour_v1_completed"_s, u"1"_s);
        testing::storeAppSetting(files, u"release_highlights_seen_version"_s, releaseHighlightsVersion());
    }
    // The window framed by the window manager and holding the keyboard, the notes section shown.
    static QWidget *showNotes(testing::StartedProgram &program)
    {
        QWidget *window = program.window();
        if (!window || !waitForWindow(window->objectName())
            || !waitUntil([&] { return window->frameGeometry() != window->geometry() && window->isActiveWindow(); },
                          5000))
            return nullptr;
        QTest::mouseClick(testing::visibleChild(*window, u"app-sidebar-section-11"_s), Qt::LeftButton);
        return waitUntil([&] { return testing::visibleChild(*window, u"notes-create-note"_s); }) ? window : nullptr;
    }
    // The note page shown, once its note is open.
    static NoteDocumentPage *shownNote(const QWidget &window)
    {
        NoteDocumentPage *found = nullptr;
        waitUntil([&] {
            for (QWidget *page : window.findChildren<QWidget *>())
                if (page->objectName().startsWith(u"note-document:"_s) && page->isVisible())
                    found = static_cast<NoteDocumentPage *>(page);
            return found && found->session() && found->paneEditor(0);
        });
        return found;
    }
    // Puts `text` on the desktop's clipboard, served by xclip, which stays until another
    // client takes the clipboard or the display ends.
    static void putOnClipboard(const QString &text)
    {
        QProcess xclip;
        xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-i"_s});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
        ASSERT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    }
    // The screen as the X server shows it once the window has painted what it holds.
    static void saveWindow(QWidget &window, const QString &name)
    {
        window.repaint();
        EXPECT_TRUE(saveScreen(name));
    }

    struct PreparedToolkit {
        PreparedToolkit() { prepareToolkit(); }
    } toolkit;
    testing::KeepApplicationFont font;
    testing::ScopedEnvironmentVariable network{"ORVEL_DISABLE_NETWORK", QByteArray("1")};
    testing::PlannerTestDatabase files;
};

// About 1 MB pasted from the desktop's clipboard into a new note is more than the note's sync
// payload may take. The column says so with the store's reason and offers no retry; Alt+F4,
// which the window manager turns into the window's close, closes it within the close barrier's
// five seconds; at the next start the note offers the pasted text as its recovery draft.
TEST_F(NoteTooLargeToSaveWindow, SaysWhyClosesWithinTheBarrierAndOffersTheTextAtTheNextStart)
{
    if (!hasProgram(u"xclip"_s))
        GTEST_SKIP() << "xclip is not installed";
    const QString pasted = testing::pastedNoteLines(10102);
    QString noteId;
    {
        testing::StartedProgram first(files.database());
        QWidget *window = showNotes(first);
        ASSERT_TRUE(window);
        QTest::mouseClick(testing::visibleChild(*window, u"notes-create-note"_s), Qt::LeftButton);
        AlertDialog *named = nullptr;
        ASSERT_TRUE(waitUntil([&] { return named = dynamic_cast<AlertDialog *>(testing::shownDialog(u"notes-name-dialog"_s)); }));
        named->confirmButton()->click();
        NoteDocumentPage *page = shownNote(*window);
        ASSERT_TRUE(page);
        noteId = page->session()->storedDocument().summary.id();
        CreatorNativeDocumentEditor *editor = page->paneEditor(0);
        auto *surface = editor->findChild<QWidget *>(u"creator-editor-surface"_s);
        ASSERT_TRUE(waitUntil([&] {
            surface->setFocus(Qt::MouseFocusReason);
            return window->isActiveWindow() && surface->hasFocus();
        }));

        putOnClipboard(pasted);
        key(u"ctrl+v"_s);
        const auto *status = editor->findChild<QLabel *>(u"creator-editor-status"_s);
        const bool told = waitUntil([&] { return status->text() == kTooLarge; }, 15000);
        saveWindow(*window, u"note_too_large_refused"_s);
        EXPECT_TRUE(told) << status->text().toStdString();
        EXPECT_EQ(editor->session().document().value().text, pasted) << "the paste arrived whole";
        EXPECT_FALSE(editor->findChild<QPushButton *>(u"creator-editor-status-action"_s)->isVisible())
            << "no retry is offered that cannot pass";

        QElapsedTimer closing;
        closing.start();
        key(u"alt+F4"_s);
        EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 8000)) << "the window stayed open";
        EXPECT_LT(closing.elapsed(), 5000);
    }
    files.database().close();

    testing::StartedProgram next(files.database());
    QWidget *window = showNotes(next);
    ASSERT_TRUE(window);
    QListWidget *list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        list = qobject_cast<QListWidget *>(testing::visibleChild(*window, u"notes-archive-list"_s));
        return list && list->findItems(u"Yeni not\n"_s, Qt::MatchStartsWith).size() == 1;
    }));
    testing::clickListRow(*list, u"note-"_s + noteId, NotesArchivePage::kKeyRole);
    NoteDocumentPage *page = shownNote(*window);
    ASSERT_TRUE(page);
    auto *offer = page->findChild<QPushButton *>(u"note-document-recovery-drafts"_s);
    ASSERT_TRUE(offer);
    EXPECT_TRUE(waitUntil([&] { return offer->isVisible(); }));
    saveWindow(*window, u"note_too_large_offered_at_next_start"_s);
    EXPECT_EQ(offer->text(), u"Kurtarma taslakları var · İncele"_s);
    ASSERT_EQ(page->session()->recoveryDrafts().size(), 1u);
    const auto store = next.startup.container()->read(notesStoreProvider);
    EXPECT_EQ(store->readDraft(page->parameters().binding, noteId, page->session()->recoveryDrafts()[0].id)
                  .content.plainText(),
              pasted);
    EXPECT_EQ(page->session()->storedDocument().content.plainText(), QString()) << "the note kept its last save";
}

} // namespace
} // namespace orvel::x11_test
