/*
 * Drives the notes section inside the program's real window: creating and opening notes, following
 * a link to a content idea, column layout, and restoring a database backup under an open page.
 * NotesWindow starts the shell, clicks the sidebar entry and offers helpers that work on the
 * stores through the window's own container. Tests mix clicks with direct store writes, and since
 * a direct write does not go through the page, they bump the notes revision or signal activation
 * where the screen has to notice it. Most steps finish on later turns of the event loop, so
 * results are awaited before they are checked. The restore tests depend on the rebind epoch, which
 * is part of a note page's object name.
 */
#include "app/startup/desktop_workspace_pages.h"
#include "app/startup/started_program.h"
#include "editor/controller/editor_document_controller.h"
#include "features/notes/archive/notes_archive_page.h"
#include "features/notes/note_document_page.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "editor/session/document_editing_session.h"
#include "features/notes/open_note_document.h"
#include "providers/container/provider_container.h"
#include "providers/focus/focus_timer_providers.h"
#include "providers/notes/notes_providers.h"
#include "providers/command_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/shell/editor_transition_providers.h"
#include "ui/widgets/widget_screenshot.h"
#include "process_events_until.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QToolButton>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These are compared with the text that editorRestoreMessage makes of a restore's result: the
// first for a restore that went through, the second for one refused because of an open edit.
const QString kRestored = u"Yedek geri yüklendi."_s;
const QString kBlocked = u"Açık bir düzenleme henüz güvenle kaydedilemedi. Düzenlemeyi tamamlayıp yeniden deneyin."_s;

// The program's window with the notes section open.
struct NotesWindow {
    NotesWindow()
    {
        // A constructor cannot use ASSERT, so a shell that did not open leaves `window` null and
        // each test asserts it before going on.
        if (!window)
            return;
        QWidget *entry = testing::visibleChild(*window, u"app-sidebar-section-11"_s);
        EXPECT_TRUE(entry);
        if (entry)
            QTest::mouseClick(entry, Qt::LeftButton);
        // The create button marks the section as loaded; before that, the archive and its list may
        // not be there to click.
        EXPECT_TRUE(testing::waitUntil([&] { return testing::visibleChild(*window, u"notes-create-note"_s); }));
    }

    // The page has no meta-object of its own: it is found by its key.
    NoteDocumentPage *shownPage() const
    {
        // The static_cast rests on the name prefix alone, so no other kind of widget may be named
        // "note-document:".
        for (QWidget *page : window->findChildren<QWidget *>())
            if (page->objectName().startsWith(u"note-document:"_s) && page->isVisible())
                return static_cast<NoteDocumentPage *>(page);
        return nullptr;
    }
    // Waits for the shown note page and its open note.
    NoteDocumentPage *waitForNote() const
    {
        NoteDocumentPage *found = nullptr;
        testing::waitUntil([&] {
            found = shownPage();
            // A page appears before its note is loaded, so the session and the first pane's editor
            // are awaited as well. Callers use both without further checks.
            return found && found->session() && found->paneEditor(0);
        });
        return found;
    }
    // Needs a loaded binding, since value() is taken at once, and either the archive or a note
    // page on screen to open from.
    void openNote(const NoteDocument &note)
    {
        const auto store = container().read(notesStoreProvider);
        const NotesStoreSession binding = container().read(notesBindingProvider).value();
        // From the archive, or from the note page that covers it.
        QWidget *from = testing::visibleChild(*window, u"notes-archive"_s);
        openNoteDocument(from ? from : shownPage(), container(), note.summary, binding, store);
    }
    // Writes straight to the store and leaves the revision alone, so a list already on screen
    // needs a bump to show the note. Column ids count from 1 and block ids run on across columns:
    // {{a, b}, {c}} gives col-1 with blk-1 and blk-2, then col-2 with blk-3.
    NoteDocument createNote(const QList<QList<QString>> &texts)
    {
        QList<TextDocumentColumn> columns;
        int block = 0;
        for (const QList<QString> &column : texts) {
            QList<TextDocumentBlock> blocks;
            for (const QString &text : column)
                blocks << TextDocumentBlock(u"blk-"_s + QString::number(++block), 0, text,
                                            TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1));
            columns << TextDocumentColumn(u"col-"_s + QString::number(columns.size() + 1), 1.0, blocks);
        }
        const auto store = container().read(notesStoreProvider);
        return store->createDocument(container().read(notesBindingProvider).value(), TextDocumentContent(columns),
                                     std::nullopt, u"Haftalık plan"_s);
    }
    // Runs a restore through the same port the program reads and returns its message. The
    // expectation is captured right before the call, so it describes the editors as they stand at
    // that moment.
    QString restoreFrom(const QString &path)
    {
        const auto port = container().read(editorDatabaseRestoreProvider);
        const EditorTransitionBinding expected = port->captureExpectation();
        const ProviderContainer &c = container();
        const auto result = port->restore(
            [&c] {
                // The focus timer is stopped as part of the restore, through the callback the port
                // is given, and the ready future tells the port that it need not wait.
                c.controller(focusTimerProvider)->stop();
                return UiFuture<void>::ready();
            },
            expected, path);
        EXPECT_TRUE(testing::processEventsUntil([&] { return result.isDone(); }, 30000));
        // get() is reached only for a finished result; after 30 seconds without one the
        // placeholder text makes the caller's comparison fail instead of blocking.
        return result.isDone() ? editorRestoreMessage(result.get()) : u"<no answer>"_s;
    }
    // A path beside the live database file, so a backup lands in the same directory as the test's
    // own files.
    QString sibling(const QString &name)
    {
        return QFileInfo(shell.files.database().databaseFilePath()).dir().filePath(name);
    }
    // Leaves the window at the given size. Later checks in a test see that layout, and one of them
    // relies on it.
    void screenshot(int width, int height, const QString &name)
    {
        window->resize(width, height);
        testing::settle();
        EXPECT_TRUE(testing::saveScreenshot(*window, name));
    }
    const ProviderContainer &container() { return shell.container(); }

    // Must stay above `window`, whose initialiser calls open() on it.
    testing::StartedShell shell;
    QWidget *window = shell.open();
};

// "Notlar" stands in the sidebar, its list creates a note and opens it in the tab.
TEST(NotesSectionShell, TheSidebarOpensTheNotesAndANewNoteOpensInTheTab)
{
    NotesWindow w;
    ASSERT_TRUE(w.window);
    EXPECT_TRUE(desktopWorkspacePages(w.container()).isOffered(WorkspaceSection::notes, {}));
    w.createNote({{u"Okuma listesi"_s}});
    // The note was written past the page, so the bump is what makes the list read again.
    w.container().ref().bump(notesDataRevisionProvider);
    EXPECT_TRUE(testing::waitUntil([&] {
        auto *list = qobject_cast<QListWidget *>(testing::visibleChild(*w.window, u"notes-archive-list"_s));
        if (!list)
            return false;
        // The row text begins with the title and a line break. Including the break keeps a longer
        // title with the same start from matching, and the size check rejects a duplicate row.
        const auto rows = list->findItems(u"Haftalık plan\n"_s, Qt::MatchStartsWith);
        return rows.size() == 1 && rows[0]->data(NotesArchivePage::kKeyRole).toString().startsWith(u"note-"_s);
    }));
    w.screenshot(1400, 820, u"notes_section_list"_s);
    QTest::mouseClick(testing::visibleChild(*w.window, u"notes-create-note"_s), Qt::LeftButton);
    AlertDialog *named = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] {
        // The assignment inside the condition keeps the dialog for use after the wait. Until it
        // opens, the lookup gives null, and so does the cast.
        return (named = dynamic_cast<AlertDialog *>(w.window->findChild<QDialog *>(u"notes-name-dialog"_s)));
    }));
    ASSERT_TRUE(named);
    named->confirmButton()->click();
    NoteDocumentPage *page = w.waitForNote();
    ASSERT_TRUE(page);
    const QString id = page->session()->storedDocument().summary.id();
    // The name joins the note's id and the rebind epoch, which is 0 until a restore has gone
    // through.
    EXPECT_EQ(page->objectName(), u"note-document:"_s + id + u":epoch:0"_s);
    EXPECT_EQ(page->session()->storedDocument().summary.title(), u"Yeni not"_s);
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    controller.replaceSelection(u"Toplantı notları"_s);
    w.screenshot(1400, 820, u"notes_section_one_column_wide"_s);
    w.screenshot(900, 760, u"notes_section_one_column_narrow"_s);

    // Opening it again selects its tab and lets the lists read again at once.
    const qint64 revision = w.container().read(notesDataRevisionProvider);
    // The note already has its page. The revision must rise by exactly one and the same page
    // object must remain, which shows that no second page was opened for it.
    w.openNote(page->session()->storedDocument());
    EXPECT_EQ(w.container().read(notesDataRevisionProvider), revision + 1);
    EXPECT_EQ(w.shownPage(), page);

    // While the binding reloads the page stays and waits; its unsaved text goes into a draft
    // that the note, opened again on the new binding, offers.
    const QPointer<NoteDocumentPage> kept(page);
    page->paneEditor(0)->session().document().replaceSelection(u" ve kararlar"_s);
    w.container().invalidate(notesBindingProvider);
    // All four conditions are needed: the page survived, it has a session, that session is not the
    // retired one, and the draft from before the reload has been found.
    EXPECT_TRUE(testing::waitUntil([&] {
        return kept && kept->session() && !kept->session()->isRetired() && !kept->session()->recoveryDrafts().empty();
    }));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->parameters().bindingReady);
    ASSERT_EQ(kept->session()->recoveryDrafts().size(), 1u);
    // Read with the page's present binding rather than one taken before the reload. The draft
    // holds both insertions, "Toplantı notları" followed by " ve kararlar", so the unsaved tail
    // was not lost.
    const auto store = w.container().read(notesStoreProvider);
    EXPECT_EQ(store->readDraft(kept->parameters().binding, kept->parameters().noteId,
                               kept->session()->recoveryDrafts()[0].id)
                  .content.plainText(),
              u"Toplantı notları ve kararlar"_s);
}

// A note's link to a content idea opens the idea's own page in the tab, over the note.
TEST(NotesSectionShell, ALinkedIdeaOpensItsPage)
{
    NotesWindow w;
    ASSERT_TRUE(w.window);
    ASSERT_TRUE(testing::waitUntil([&] { return w.container().read(creatorFeatureProvider); }));
    const auto created =
        w.container().read(creatorCommandsProvider)->createIdea(CreatorContentIdea({.title = u"Kamera testi"_s}));
    ASSERT_TRUE(created.isSuccess());
    const std::optional<CreatorContentIdea> idea = created.value();
    // The link below names the idea by its sync id, so without one the dereference there would be
    // invalid.
    ASSERT_TRUE(idea->syncId());
    const NoteDocument note = w.createNote({{u"Çekim listesi"_s}});
    w.container().read(notesStoreProvider)
        ->applyLinkChanges(w.container().read(notesBindingProvider).value(),
                           NoteLinkChanges({{NoteLinkKind::creatorIdea, *idea->syncId()}}, {}), note.summary);
    // Opened from the archive, as the window's page table hands its note pages the idea route.
    w.container().ref().bump(notesDataRevisionProvider);
    QListWidgetItem *row = nullptr;
    QListWidget *list = nullptr;
    // List and row are looked up anew on each turn, because a reload may replace the items and
    // leave an older pointer dangling.
    ASSERT_TRUE(testing::waitUntil([&] {
        list = qobject_cast<QListWidget *>(testing::visibleChild(*w.window, u"notes-archive-list"_s));
        const auto rows = list ? list->findItems(u"Haftalık plan\n"_s, Qt::MatchStartsWith) : QList<QListWidgetItem *>();
        row = rows.size() == 1 ? rows[0] : nullptr;
        return row != nullptr;
    }));
    // Rows are items and not widgets, so the click goes to the viewport at the centre of the row's
    // rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    NoteDocumentPage *page = w.waitForNote();
    ASSERT_TRUE(page);

    QTest::mouseClick(page->findChild<QPushButton *>(u"note-document-links"_s), Qt::LeftButton);
    QTabBar *tabs = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        tabs = w.window->findChild<QTabBar *>(u"note-links-tabs"_s);
        // Waits for both tabs, because the ideas are reached by index 1 just below.
        return tabs && tabs->isVisible() && tabs->count() == 2;
    }));
    tabs->setCurrentIndex(1);
    QToolButton *open = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // The button's name is made of the link kind's code and the idea's sync id, so this finds
        // the button of this very link.
        open = w.window->findChild<QToolButton *>(u"note-links-open-"_s + toCode(NoteLinkKind::creatorIdea) + u'-' +
                                                  *idea->syncId());
        return open && open->isVisible();
    }));
    QTest::mouseClick(open, Qt::LeftButton);
    // Waits for the title on the idea's own page with the idea's text; landing in the general
    // section would not satisfy it.
    EXPECT_TRUE(testing::waitUntil([&] {
        auto *title = testing::visibleChild(*w.window, u"creator-idea-title"_s);
        return title && static_cast<QLabel *>(title)->text() == u"Kamera testi"_s;
    })) << "the idea's page, not the content creation section";
    EXPECT_TRUE(testing::visibleChild(*w.window, u"related-notes-open"_s)) << "the page offers its related notes";
}

TEST(NotesSectionShell, ThreeColumnsStandSideBySideWideAndAsTabsNarrow)
{
    NotesWindow w;
    ASSERT_TRUE(w.window);
    // Three columns, the first with two paragraphs, so the blocks are blk-1 and blk-2, then blk-3,
    // then blk-4.
    w.openNote(w.createNote({{u"Fikirler"_s, u"Bölüm sırası"_s}, {u"Taslak metin"_s}, {u"Kaynaklar"_s}}));
    NoteDocumentPage *page = w.waitForNote();
    ASSERT_TRUE(page);
    EXPECT_TRUE(testing::visibleChild(*w.window, u"creator-column-divider-1"_s));
    w.screenshot(1500, 820, u"notes_section_three_columns_wide"_s);
    w.screenshot(900, 760, u"notes_section_three_columns_narrow"_s);
    // Holds because the screenshot before it left the window 900 wide; moved above that line, it
    // would test the wide layout.
    EXPECT_TRUE(testing::visibleChild(*w.window, u"creator-column-tab-2"_s));
}

// A restore replaces the open page by a new one at the next rebind epoch, over the restored file.
TEST(NotesSectionShell, ARestoreReplacesTheOpenPage)
{
    NotesWindow w;
    ASSERT_TRUE(w.window);
    const NoteDocument note = w.createNote({{u"Yedekteki metin"_s}});
    const QString backup = w.sibling(u"notes-backup.sqlite"_s);
    // Taken before the page opens and before any typing, so the backup holds just the original
    // text.
    w.shell.files.database().createConsistentBackup(backup);
    w.openNote(note);
    const QPointer<NoteDocumentPage> old(w.waitForNote());
    ASSERT_TRUE(old);
    // Left unsaved on purpose: the restore has to deal with a dirty page and still succeed.
    old->paneEditor(0)->session().document().replaceSelection(u"Kaydedilmemiş "_s);

    EXPECT_EQ(w.restoreFrom(backup), kRestored);
    NoteDocumentPage *page = nullptr;
    // The old page may still be shown for some turns, so the new one is told apart by its epoch
    // suffix and then awaited until its note is loaded.
    EXPECT_TRUE(testing::waitUntil([&] {
        page = w.shownPage();
        return page && page->objectName().endsWith(u":epoch:1"_s) && page->session() && page->paneEditor(0);
    }));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), u"note-document:"_s + note.summary.id() + u":epoch:1"_s);
    // The restored text stands without the unsaved insertion, which must not be written into the
    // restored file.
    EXPECT_EQ(page->session()->storedDocument().content.plainText(), u"Yedekteki metin"_s);
    // The old page can outlive the arrival of the new one by a few turns, so its deletion is
    // checked after these have run.
    testing::settle();
    EXPECT_TRUE(old.isNull()) << "the retired page is gone";
}

// While a dialog of the page stands over a conflict, a restore is refused and the page works on.
TEST(NotesSectionShell, APageInConflictWithItsDialogOpenBlocksARestore)
{
    NotesWindow w;
    ASSERT_TRUE(w.window);
    const NoteDocument note = w.createNote({{u"Plan"_s}});
    const QString backup = w.sibling(u"notes-backup.sqlite"_s);
    w.shell.files.database().createConsistentBackup(backup);
    w.openNote(note);
    NoteDocumentPage *page = w.waitForNote();
    ASSERT_TRUE(page);

    const auto store = w.container().read(notesStoreProvider);
    const NotesStoreSession binding = w.container().read(notesBindingProvider).value();
    // Saves an emptied column behind the page's back. The store's current summary is used so that
    // this write is accepted, while the open page still builds on the earlier state.
    store->saveContent(binding, store->open(binding, note.summary.id()).summary,
                       TextDocumentContent({TextDocumentColumn(u"col-1"_s, 1.0, {})}));
    page->paneEditor(0)->session().document().replaceSelection(u"Açık metin "_s);
    // Emitted by hand in place of a real activation. It comes after both the foreign save and the
    // typing, and the conflict is expected once its effects have settled.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    testing::settle();
    ASSERT_TRUE(page->session()->hasConflict());
    // The status action of an editor in conflict opens the reload dialog, which then stays open
    // throughout the restore attempt.
    QTest::mouseClick(page->paneEditor(0)->findChild<QPushButton *>(u"creator-editor-status-action"_s), Qt::LeftButton);
    QDialog *dialog = w.window->findChild<QDialog *>(u"note-document-reload-dialog"_s);
    ASSERT_TRUE(dialog && dialog->isVisible());

    EXPECT_EQ(w.restoreFrom(backup), kBlocked);
    // A refused restore leaves the epoch at 0, which is why the page can keep its name and its
    // identity.
    EXPECT_EQ(w.container().controller(editorTransitionCoordinatorProvider)->rebindEpoch(), 0);
    EXPECT_EQ(w.shownPage(), page) << "the same page";
    EXPECT_FALSE(page->isFrozen()) << "and it resumed";
    // Checked apart from the frozen state: the page might have resumed while its document still
    // refused input.
    EXPECT_FALSE(page->paneEditor(0)->session().document().inputSuspended());
    EXPECT_TRUE(dialog->isVisible());
    // The typed text the conflict keeps from the note waits in an unacknowledged draft.
    const std::vector<NoteDraftSummary> drafts = store->listDrafts(binding, note.summary.id(), 10);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_TRUE(store->readDraft(binding, note.summary.id(), drafts[0].id).content.plainText().contains(u"Açık metin"_s));
}

} // namespace
} // namespace orvel
