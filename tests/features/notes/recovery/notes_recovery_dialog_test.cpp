/*
 * Drives the recovery dialog over a real store in a test database. Drafts and leftover revisions
 * are seeded first, then the dialog is opened from the archive page or directly, a row is chosen
 * and a copy is asked for. The outcome is read from the database, the dialog's widgets and the
 * result callback. Steps that load or close something are followed by settle(), because their
 * effects arrive through the event queue.
 */
#include "features/notes/recovery/notes_recovery_dialog.h"

#include "core/utils/uuid.h"
#include "core/utils/worker_pool.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/archive/notes_archive_page.h"
#include "qstring_printing.h"
#include "services/close/manual_delay.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The store of a real file that counts the deleted notes' revisions it is asked for.
class CountingNotesStore : public SqliteNotesStore {
public:
    using SqliteNotesStore::SqliteNotesStore;
    std::vector<NoteRevisionSummary> listOrphanRevisions(const NotesStoreSession &binding,
                                                         const std::optional<Instant> &beforeCreatedAt,
                                                         const std::optional<QString> &beforeId,
                                                         qint64 limit) override
    {
        // Counted before the call is passed on, so a read that throws counts too.
        ++revisionQueries;
        return SqliteNotesStore::listOrphanRevisions(binding, beforeCreatedAt, beforeId, limit);
    }
    int revisionQueries = 0;
};

// The local day and time of a UTC instant, as an independent clock shows it.
QString localText(const QDateTime &utc) { return utc.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s); }

class NotesRecoveryDialogTest : public ::testing::Test {
protected:
    NotesRecoveryDialogTest()
    {
        // The overlay belongs to the window, not the dialog, so its message can still be read
        // after the dialog has closed.
        SnackBarOverlay::install(&window, delay.delay());
        window.resize(1100, 760);
    }

    // One column with one paragraph, or with no block when the line is empty. Fresh ids let
    // several notes in one database use the same words.
    TextDocumentContent text(const QString &line)
    {
        QList<TextDocumentBlock> blocks;
        if (!line.isEmpty())
            blocks << TextDocumentBlock(newUuidV4(), 0, line, TextDocumentBlockType::paragraph, false,
                                        Instant::utc(2024, 3, 1));
        return TextDocumentContent({TextDocumentColumn(newUuidV4(), 1.0, blocks)});
    }
    // A note in a folder with an unsaved crash draft of `draftText`.
    NoteDraftSession crashDraft(const QString &title, const QString &draftText)
    {
        // The source lies in a folder so that a copy at the root can be told from one placed
        // beside its source. The id fragment keeps the folder names of repeated calls apart.
        const NoteFolder folder = store.createFolder(binding, u"Klasör "_s + newUuidV4().left(6), std::nullopt);
        const NoteDocument note = store.createDocument(binding, text(u"Kayıtlı"_s), folder.id, title);
        const NoteDraftSession draft = store.bindDraft(binding, note.summary);
        store.writeDraft(draft, note.summary, text(draftText), 1);
        return draft;
    }
    // A note that was saved once and whose row is gone: its revision stays behind.
    void deletedNoteRevision(const QString &reason)
    {
        const NoteDocument note = store.createDocument(binding, text(u"Eski"_s), std::nullopt, u"Silinen"_s);
        // The second save is what leaves the first content behind as a revision.
        store.saveContent(binding, note.summary, text(u"Yeni"_s));
        // The reason is written by SQL, so a test can use codes that a plain save would not give.
        db.execute(u"UPDATE local_note_revisions SET reason = ? WHERE document_id = ?"_s, {reason, note.summary.id()});
        db.execute(u"DELETE FROM note_blocks WHERE document_id = ?"_s, {note.summary.id()});
        // The revision row is left alone and now names a document that no longer exists, which
        // makes it an orphan.
        db.execute(u"DELETE FROM note_documents WHERE id = ?"_s, {note.summary.id()});
    }
    void open()
    {
        if (!window.isVisible()) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        // The dialog gets a function and not a value for `current`, so a test can change the
        // answer while the dialog is open.
        dialog = showNotesRecoveryDialog(&window, shared, binding, [this] { return current; },
                                         [this](std::optional<NoteSummary> note) {
                                             results.push_back(note);
                                         });
        settle();
    }
    static void settle()
    {
        // Handling one event can post another, hence several rounds. processEvents() called
        // outside an event loop leaves deferred deletions waiting, so they are sent explicitly;
        // without that a closed dialog would still be held by the `dialog` pointer.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Skips widgets hidden inside the dialog, so null also means "exists but not shown".
    // Visibility is taken relative to the dialog and does not depend on the window being on
    // screen.
    template <class T = QWidget>
    T *child(const QString &name) const
    {
        for (T *found : dialog->findChildren<T *>(name))
            if (found->isVisibleTo(dialog))
                return found;
        return nullptr;
    }
    // Looks the list up without asking for visibility, since a test may read a list whose tab or
    // page is not in front.
    QListWidget *list(int tab) const
    {
        return dialog->findChild<QListWidget *>(tab == 0 ? u"notes-recovery-draft-list"_s
                                                         : u"notes-recovery-revision-list"_s);
    }
    QStringList rows(int tab) const
    {
        QStringList texts;
        for (int i = 0; i < list(tab)->count(); ++i)
            texts << list(tab)->item(i)->text();
        return texts;
    }
    // Emits the list's signal directly, so no row has to be scrolled into view. The row must
    // exist.
    void choose(int tab, int row)
    {
        list(tab)->itemClicked(list(tab)->item(row));
        settle();
    }
    QString problem() const { return dialog->findChild<QLabel *>(u"notes-recovery-title-problem"_s)->text(); }
    qint64 notes() { return db.count(u"SELECT COUNT(*) FROM note_documents"_s); }

    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    testing::PlannerTestDatabase db;
    testing::ManualDelay delay;
    // Drafts are stamped with this instant, which the expected row text in the archive test
    // repeats.
    Clock clock = [] { return Instant::utc(2024, 3, 4, 10); };
    CountingNotesStore store{db.database(), clock};
    NotesStoreSession binding = store.bind();
    // Shares no ownership: the empty owner means that releasing this pointer does not delete the
    // store, which is a member here.
    std::shared_ptr<NotesStorePort> shared{std::shared_ptr<void>(), &store};
    // After the store, so it waits for the archive's reads still running before the store goes.
    WorkerPool workers;
    bool current = true;
    // Declared after the store and the workers, so the window and the widgets inside it are
    // destroyed before what they use.
    QWidget window;
    // Turns null when the dialog is deleted, which is how the tests see that it closed.
    QPointer<NotesRecoveryDialog> dialog;
    std::vector<std::optional<NoteSummary>> results;
};

// From the archive: the draft is listed with its local time, previewed, and copied into a new
// note at the root with revision 1; the draft itself stays unacknowledged.
TEST_F(NotesRecoveryDialogTest, ACrashDraftIsCopiedIntoANewRootNoteAndStays)
{
    const NoteDraftSession draft = crashDraft(u"Toplantı"_s, u"Yazılmamış satır"_s);
    auto *layout = new QVBoxLayout(&window);
    // Gets the manual delay, so the test decides when its delayed work runs.
    auto *archive = new NotesArchivePage(shared, binding, {}, 0, workers, delay.delay());
    layout->addWidget(archive);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    delay.advance(std::chrono::milliseconds(0));
    QTest::mouseClick(window.findChild<QPushButton *>(u"notes-recovery-open"_s), Qt::LeftButton);
    settle();
    // The archive's button opened this dialog, not open(), so the pointer is set here for the
    // helpers that read it.
    dialog = window.findChild<NotesRecoveryDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"notes-recovery"_s);
    // The expected time is converted by Qt from the same instant, so the test holds in other time
    // zones: at UTC+3 the row reads 04.03.2024 13:00.
    EXPECT_EQ(rows(0), QStringList{u"Toplantı\nTaslak · "_s + localText(QDateTime(QDate(2024, 3, 4), QTime(10, 0), Qt::UTC))});
    EXPECT_TRUE(testing::saveScreenshotWith(window, *dialog, u"notes_recovery_list"_s));

    choose(0, 0);
    EXPECT_EQ(dialog->findChild<QLabel *>(u"notes-recovery-plain-text"_s)->text(), u"Yazılmamış satır"_s);
    auto *title = child<QLineEdit>(u"notes-recovery-new-title"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), u"Toplantı"_s);
    // The outer spaces must be gone from the stored title, because the query below looks for it
    // without them.
    title->setText(u"  Kurtarılan toplantı  "_s);
    EXPECT_TRUE(testing::saveScreenshotWith(window, *dialog, u"notes_recovery_preview"_s));
    QTest::mouseClick(child<QPushButton>(u"notes-recovery-copy"_s), Qt::LeftButton);
    settle();

    EXPECT_FALSE(dialog);
    const std::vector<SqlRow> copies =
        db.query(u"SELECT folder_id, revision FROM note_documents WHERE title = 'Kurtarılan toplantı'"_s);
    ASSERT_EQ(copies.size(), 1u);
    // The source note is in a folder, so a null here shows that the copy did not inherit it.
    EXPECT_TRUE(copies[0].value(u"folder_id"_s).isNull());
    EXPECT_EQ(copies[0].value(u"revision"_s).toInteger(), 1);
    // The draft must still be there and unacknowledged, so it stays recoverable after the copy.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM local_note_drafts WHERE id = ? AND acknowledged_at IS NULL"_s,
                       {draft.draftId()}),
              1);
    EXPECT_EQ(SnackBarOverlay::of(&window).currentMessage(), u"“Kurtarılan toplantı” ayrı not olarak oluşturuldu."_s);
    // The archive reads its level off the window's thread.
    EXPECT_TRUE(QTest::qWaitFor([archive] {
        return !archive->findChild<QListWidget *>(u"notes-archive-list"_s)
                    ->findItems(u"Kurtarılan toplantı\n"_s, Qt::MatchStartsWith)
                    .isEmpty();
    })) << "the archive went to its root, where the copy lies";
}

// 31 drafts give 30 rows and the footer; the deleted notes' revisions are read only once their
// tab is chosen, with their reasons named.
TEST_F(NotesRecoveryDialogTest, ListsPageByThirtyAndReadRevisionsOnlyOnTheirTab)
{
    // One more than a page: the first page shows 30 rows and the second brings the last one.
    for (int i = 0; i < 31; ++i)
        crashDraft(u"Not "_s + QString::number(i), u"Satır"_s);
    deletedNoteRevision(u"beforeTrash"_s);
    deletedNoteRevision(u"beforeSync"_s);
    open();
    EXPECT_EQ(list(0)->count(), 30);
    QPushButton *more = child<QPushButton>(u"notes-recovery-load-more"_s);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), u"Daha fazla yükle"_s);
    // Still zero with the drafts already listed, so opening the dialog did not read the other
    // tab's data.
    EXPECT_EQ(store.revisionQueries, 0);
    more->click();
    settle();
    EXPECT_EQ(list(0)->count(), 31);
    // The footer is hidden or gone once the 31st row is in, as no further page remains.
    EXPECT_FALSE(child<QPushButton>(u"notes-recovery-load-more"_s));

    dialog->findChild<QTabBar *>(u"notes-recovery-tabs"_s)->setCurrentIndex(1);
    settle();
    // Both revisions fit in one page, so a single query serves the tab.
    EXPECT_EQ(store.revisionQueries, 1);
    const QStringList revisions = rows(1);
    ASSERT_EQ(revisions.size(), 2);
    for (const QString &row : revisions)
        EXPECT_TRUE(row.startsWith(u"Silinen not · sürüm 1\n"_s)) << row.toStdString();
    // Each label is searched for across the rows, so the test does not depend on their order.
    EXPECT_EQ(QStringList(revisions).filter(u"\nÇöpe taşıma öncesi · "_s).size(), 1);
    EXPECT_EQ(QStringList(revisions).filter(u"\nSaklı sürüm · "_s).size(), 1) << "a sync reason has no label of its own";
    EXPECT_TRUE(testing::saveScreenshotWith(window, *dialog, u"notes_recovery_revisions"_s));
}

TEST(NotesRevisionReasonLabel, NamesEachKeptReasonAndCallsTheRestASavedVersion)
{
    // The last two codes share the general label, so an unknown reason still gets readable text
    // instead of its raw code.
    const std::pair<QString, QString> cases[] = {
        {u"beforeEdit"_s, u"Düzenleme öncesi"_s},
        {u"beforeTrash"_s, u"Çöpe taşıma öncesi"_s},
        {u"beforeRestore"_s, u"Geri getirme öncesi"_s},
        {u"beforeHistoryRestore"_s, u"Sürüm geri yükleme öncesi"_s},
        {u"beforeDraftRestore"_s, u"Taslak geri yükleme öncesi"_s},
        {u"syncIncomingNotApplied"_s, u"Saklı sürüm"_s},
        {u"somethingNew"_s, u"Saklı sürüm"_s},
    };
    for (const auto &[code, label] : cases)
        EXPECT_EQ(notesRevisionReasonLabel(code), label) << code.toStdString();
}

// The title is checked when the copy is asked for; a draft written again after its preview was
// read is refused by the store, and nothing is created.
TEST_F(NotesRecoveryDialogTest, ABadTitleOrAChangedDraftCreatesNothing)
{
    const NoteDraftSession draft = crashDraft(u"Plan"_s, u"Birinci hal"_s);
    open();
    choose(0, 0);
    // Taken after the draft's own note was created, so a later difference could come only from a
    // copy.
    const qint64 before = notes();
    auto *title = child<QLineEdit>(u"notes-recovery-new-title"_s);
    // The first title is blank once trimmed. The second has 6 characters, well within 1–200, so it
    // is the tab that gets it refused.
    const std::pair<QString, QString> refused[] = {
        {u"   "_s, u"Bir ad girin."_s},
        {u"Plan\tB"_s, u"Ad 1–200 karakter ve tek satır olmalı."_s},
    };
    // The message is read right after the click, without settle(): the title check has to answer
    // at once.
    for (const auto &[typed, message] : refused) {
        title->setText(typed);
        child<QPushButton>(u"notes-recovery-copy"_s)->click();
        EXPECT_EQ(problem(), message) << typed.toStdString();
        EXPECT_EQ(notes(), before);
    }

    const NoteSummary note = store.open(binding, draft.documentId()).summary;
    // Replaces the draft behind the open preview, which was read from "Birinci hal".
    store.writeDraft(draft, note, text(u"İkinci hal"_s), 2);
    // A valid title, so this refusal can come only from the changed draft.
    title->setText(u"Kopya"_s);
    child<QPushButton>(u"notes-recovery-copy"_s)->click();
    settle();
    ASSERT_TRUE(dialog) << "a failed copy keeps the dialog open";
    EXPECT_EQ(problem(), u"Ayrı not oluşturulamadı. Kaynak kayıt korunuyor."_s);
    EXPECT_EQ(notes(), before);

    // Back leads from the failed preview to the lists, and the copy button must go with the
    // preview.
    QTest::mouseClick(child<QWidget>(u"notes-recovery-back"_s), Qt::LeftButton);
    settle();
    EXPECT_TRUE(list(0)->isVisibleTo(dialog)) << "back at the lists";
    EXPECT_FALSE(child<QPushButton>(u"notes-recovery-copy"_s));
}

// Another account, a restore or the archive's end: the dialog empties and closes with no result.
TEST_F(NotesRecoveryDialogTest, ABindingThatIsNoLongerTheOpenersClosesTheDialogWithoutAResult)
{
    crashDraft(u"Plan"_s, u"Satır"_s);
    open();
    ASSERT_EQ(list(0)->count(), 1);
    // Changed before the dialog is told, so if it asks whether the binding is current, the answer
    // is already no.
    current = false;
    dialog->bindingChanged();
    // Read before settle(), while the dialog object still exists: the rows must go at once and not
    // wait for its deletion.
    EXPECT_EQ(list(0)->count(), 0) << "emptied at once";
    settle();
    EXPECT_FALSE(dialog);
    // The callback runs exactly once even without a copy, and its empty value tells the opener
    // that no note was created.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
}

} // namespace
} // namespace orvel
