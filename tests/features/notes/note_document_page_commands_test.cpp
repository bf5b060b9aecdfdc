/*
 * Drives the note page as a user would, with clicks and keys on widgets found by object name,
 * through its links dialog, export, column count, replace and find. Results are then read from the
 * database, the snack bar message, the in-memory save dialog or the counters that the page's
 * callbacks raise. A test fills the database, calls open() with a note, acts, and calls settle()
 * before it looks at the outcome. Time-based steps run on `delay`, which a test moves forward by
 * hand.
 */
#include "note_document_page_fixture.h"

#include "core/platform/in_memory_save_file_dialog.h"
#include "editor/session/document_editing_session.h"
#include "features/notes/links/note_links_dialog.h"
#include "features/notes/session/note_document_session.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "process_events_until.h"
#include "qstring_printing.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The note page with its host's part filled in: creator links offered, the data changes and the
// opened records counted, and exports offered to an in-memory save dialog.
class NoteDocumentPageCommandsTest : public testing::NoteDocumentPageTest {
protected:
    // message() reads this overlay back from the window, so it has to be installed before a test
    // makes the page report something.
    NoteDocumentPageCommandsTest() { SnackBarOverlay::install(&window, delay.delay()); }

    NoteDocumentPageParameters parametersFor(const NoteDocument &note) const override
    {
        NoteDocumentPageParameters parameters = NoteDocumentPageTest::parametersFor(note);
        parameters.creatorEnabled = true;
        // The override is const, but the callbacks must change the fixture's counters. Casting
        // const away is well defined here because the fixture object itself is not const.
        auto *self = const_cast<NoteDocumentPageCommandsTest *>(this);
        parameters.onDataChanged = [self] { ++self->dataChanges; };
        // Dereferences `opened`, so a test that lets the page open a linked record must set it
        // first.
        parameters.onOpenLinkTarget = [self](const NoteLinkOption &option) {
            // What the page had saved by the time it asked.
            self->openedTargets.push_back(option.title + u" / "_s + self->storedContent(*self->opened).plainText());
        };
        return parameters;
    }
    NoteDocumentPageOptions options() override
    {
        NoteDocumentPageOptions options = NoteDocumentPageTest::options();
        // The page gets a pointer to the fixture's own dialog, so a test can answer the request
        // and read the written bytes from `saves`.
        options.saveDialog = &saves;
        return options;
    }
    qint64 category(const QString &name, const QString &syncId, bool deleted = false)
    {
        db.execute(u"INSERT INTO categories (name, created_at, sync_id, is_deleted) VALUES (?, ?, ?, ?)"_s,
                   {name, u"2024-01-01T00:00:00.000Z"_s, syncId, deleted ? 1 : 0});
        // Reads the id of the latest insert on this connection, so no other insert may come
        // between the two statements.
        return db.value(u"SELECT last_insert_rowid()"_s).toInteger();
    }
    void idea(const QString &title, const QString &syncId)
    {
        db.execute(u"INSERT INTO creator_content_ideas (title, created_at, sync_id, is_deleted) VALUES (?, ?, ?, 0)"_s,
                   {title, u"2024-01-01T00:00:00.000Z"_s, syncId});
    }
    void link(const NoteDocument &note, std::vector<NoteLinkTarget> add)
    {
        // Writes through the store and not through the page, so links made as test setup do not
        // count in `dataChanges`.
        store.applyLinkChanges(binding, NoteLinkChanges(add, {}), note.summary);
    }
    // "c:<sync id>" or "i:<sync id>" of each stored link of the note.
    QStringList links(const NoteDocument &note)
    {
        QStringList rows;
        // Links refer to a note by its sync id, so the inner query first turns the numeric id into
        // that. A row with no category id is an idea link.
        for (const SqlRow &row : db.query(u"SELECT category_sync_id, idea_sync_id FROM note_links WHERE note_id = ? "
                                          "ORDER BY category_sync_id, idea_sync_id"_s,
                                          {db.value(u"SELECT sync_id FROM note_documents WHERE id = ?"_s,
                                                    {note.summary.id()})}))
            rows << (row.value(u"category_sync_id"_s).isNull() ? u"i:"_s + row.value(u"idea_sync_id"_s).toText()
                                                                : u"c:"_s + row.value(u"category_sync_id"_s).toText());
        // SQLite orders NULL first, which would put idea links ahead of the categories. Sorting
        // the finished texts puts every "c:" before every "i:".
        rows.sort();
        return rows;
    }
    template <class T = QWidget>
    T *shown(const QString &name) const
    {
        // Several widgets may carry one name, so hidden ones are passed over. The null result is
        // how tests state that something is not on screen; calls that click or read the result
        // need it to be visible.
        for (T *found : window.findChildren<T *>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }
    NoteLinksDialog *openLinks()
    {
        QTest::mouseClick(shown<QPushButton>(u"note-document-links"_s), Qt::LeftButton);
        settle();
        return window.findChild<NoteLinksDialog *>();
    }
    void tick(const QString &key)
    {
        // Clicks near the top left corner, where the box is. A checkbox reacts only to its
        // indicator and label, so the centre of a wide one could miss.
        QTest::mouseClick(shown<QCheckBox>(key), Qt::LeftButton, {}, QPoint(8, 8));
        settle();
    }
    QString dirty() const { return shown<QLabel>(u"note-links-dirty-state"_s)->text(); }
    QString message() { return SnackBarOverlay::of(&window).currentMessage(); }

    InMemorySaveFileDialog saves;
    int dataChanges = 0;
    std::optional<NoteDocument> opened;
    QStringList openedTargets;
};

// Two ticks and one untick, across both tabs, are three pending changes; "Kaydet" has the page
// write them in one go.
TEST_F(NoteDocumentPageCommandsTest, TheLinksDialogCollectsTicksAcrossKindsAndThePageWritesThem)
{
    category(u"İş"_s, u"c1"_s);
    category(u"Ev"_s, u"c2"_s);
    category(u"Spor"_s, u"c3"_s);
    idea(u"Video"_s, u"i1"_s);
    const NoteDocument note = threeColumns();
    // Starts with one link on each tab, so the test can both add links and remove one.
    link(note, {{NoteLinkKind::category, u"c1"_s}, {NoteLinkKind::creatorIdea, u"i1"_s}});
    opened = note;
    open(note);
    NoteLinksDialog *dialog = openLinks();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"note-links-dialog"_s);
    EXPECT_EQ(dirty(), u"Bekleyen bağlantı değişikliği yok."_s);
    EXPECT_TRUE(shown<QCheckBox>(u"note-links-target-category-c1"_s)->isChecked());

    tick(u"note-links-target-category-c2"_s);
    tick(u"note-links-target-category-c3"_s);
    // Unticking and ticking again leaves nothing behind.
    tick(u"note-links-target-category-c1"_s);
    tick(u"note-links-target-category-c1"_s);
    // Moves to the ideas tab, as shown() finds only visible widgets. The pending category ticks
    // must survive the switch.
    shown<QTabBar>(u"note-links-tabs"_s)->setCurrentIndex(1);
    settle();
    tick(u"note-links-target-creator_idea-i1"_s);
    // c2 and c3 added and i1 removed make three; c1 went off and on again and counts for nothing.
    EXPECT_EQ(dirty(), u"3 bağlantı değişikliği bekliyor."_s);
    EXPECT_TRUE(testing::saveScreenshotWith(window, *dialog, u"note_links_dialog"_s));
    EXPECT_EQ(links(note), (QStringList{u"c:c1"_s, u"i:i1"_s})) << "the dialog writes nothing itself";

    QTest::mouseClick(shown<QPushButton>(u"note-links-save"_s), Qt::LeftButton);
    settle();
    EXPECT_EQ(links(note), (QStringList{u"c:c1"_s, u"c:c2"_s, u"c:c3"_s}));
    // All three changes arrive as one notification, not one for each link.
    EXPECT_EQ(dataChanges, 1);
}

// A deleted target that is still linked can only be unticked; while anything is pending no
// record opens; a linked record opens only after the typed text is saved.
TEST_F(NoteDocumentPageCommandsTest, ALinkedRecordOpensOnlyWithNothingPendingAndAfterTheTextIsSaved)
{
    const qint64 archived = category(u"Arşivlenen"_s, u"c0"_s);
    category(u"İş"_s, u"c1"_s);
    const NoteDocument note = threeColumns();
    link(note, {{NoteLinkKind::category, u"c0"_s}, {NoteLinkKind::category, u"c1"_s}});
    // Flagged as deleted only after it was linked, which leaves a link whose target is gone.
    db.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {archived});
    opened = note;
    open(note);
    EditorDocumentController &controller = page->paneEditor(0)->session().document();
    moveCaretToEnd(controller);
    // Typed but not flushed by the test, so the stored text gains " ve ek" only if the page saves
    // it before opening the record.
    type(controller, u" ve ek"_s);
    ASSERT_TRUE(openLinks());
    EXPECT_FALSE(shown(u"note-links-open-category-c0"_s)) << "a deleted record does not open";
    EXPECT_FALSE(shown<QCheckBox>(u"note-links-target-category-c0"_s)->text().isEmpty());
    // Unticks the deleted target. One pending change is enough to disable opening any other
    // record.
    tick(u"note-links-target-category-c0"_s);
    EXPECT_EQ(dirty(), u"1 bağlantı değişikliği bekliyor."_s);
    auto *openButton = shown<QToolButton>(u"note-links-open-category-c1"_s);
    ASSERT_TRUE(openButton);
    EXPECT_FALSE(openButton->isEnabled());
    EXPECT_EQ(openButton->toolTip(), u"Önce değişiklikleri kaydedin"_s);
    tick(u"note-links-target-category-c0"_s);
    // Looked up again because a tick may rebuild the rows, and the earlier pointer could then be
    // stale.
    openButton = shown<QToolButton>(u"note-links-open-category-c1"_s);
    ASSERT_TRUE(openButton->isEnabled());
    QTest::mouseClick(openButton, Qt::LeftButton);
    settle();
    EXPECT_FALSE(window.findChild<NoteLinksDialog *>()) << "the dialog closed without a result";
    // The callback joined the title and the stored text at the moment it ran, so " ve ek" in it
    // proves that the save came first.
    EXPECT_EQ(openedTargets, QStringList{u"İş / Birinci sütun ve ek\nİkinci sütun\nDevamı\nÜçüncü sütun"_s});
    EXPECT_EQ(links(note), (QStringList{u"c:c0"_s, u"c:c1"_s}));
}

// The search asks once, 200 ms after the last key, and a page that moves to another note takes
// the dialog with it, applying nothing.
TEST_F(NoteDocumentPageCommandsTest, TheLinksSearchWaitsForTheLastKeyAndARetargetEndsTheDialog)
{
    category(u"Kitap"_s, u"c1"_s);
    category(u"Kira"_s, u"c2"_s);
    category(u"Ev"_s, u"c3"_s);
    const NoteDocument note = threeColumns();
    const NoteDocument other = createNote(columns({{paragraph(u"o1"_s, u"Başka"_s)}}));
    open(note);
    ASSERT_TRUE(openLinks());
    // The extra "x" and the Backspace leave "KIT" as the query, which matches "Kitap" but not
    // "Kira". Both are key presses, so the wait counts from the Backspace.
    QTest::keyClicks(shown<QLineEdit>(u"note-links-search"_s), u"KITx"_s);
    QTest::keyClick(shown<QLineEdit>(u"note-links-search"_s), Qt::Key_Backspace);
    EXPECT_FALSE(shown<QListWidget>(u"note-links-rows"_s)) << "the spinner shows from the first key";
    // 199 ms must not be enough, and the single millisecond below completes the 200.
    delay.advance(std::chrono::milliseconds(199));
    EXPECT_FALSE(shown<QListWidget>(u"note-links-rows"_s));
    delay.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_TRUE(shown(u"note-links-target-category-c1"_s));
    EXPECT_FALSE(shown(u"note-links-target-category-c2"_s));
    // Leaves a pending tick, so the checks after the retarget can show that it was dropped and not
    // written to either note.
    tick(u"note-links-target-category-c1"_s);

    page->setParameters(parametersFor(other));
    settle();
    EXPECT_FALSE(window.findChild<NoteLinksDialog *>());
    EXPECT_TRUE(links(note).isEmpty());
    EXPECT_EQ(dataChanges, 0);
}

// The page's export: every column of the open note, as Markdown and as a PDF, offered to save.
TEST_F(NoteDocumentPageCommandsTest, ExportsAThreeColumnNoteAsMarkdownAndAsPdf)
{
    const NoteDocument note = threeColumns();
    open(note);
    // Runs one whole export: opens the dialog, picks the format by its index, saves and answers
    // the file dialog. An ASSERT that fails in here leaves only this lambda, and the test itself
    // goes on.
    const auto exportAs = [&](int format, const QString &path) {
        QTest::mouseClick(shown<QPushButton>(u"note-document-export"_s), Qt::LeftButton);
        settle();
        auto *formats = shown<QComboBox>(u"creator-export-format"_s);
        ASSERT_TRUE(formats);
        // Chosen with the keyboard, as a user would.
        formats->setFocus();
        // Home goes to index 0 whatever was selected before, so `format` presses of Down land on
        // that index.
        QTest::keyClick(formats, Qt::Key_Home);
        for (int i = 0; i < format; ++i)
            QTest::keyClick(formats, Qt::Key_Down);
        ASSERT_EQ(formats->currentIndex(), format);
        QTest::mouseClick(shown<QPushButton>(u"creator-export-save"_s), Qt::LeftButton);
        // Building the document may take a while, hence the long limit. A path can be chosen only
        // once the save dialog is asking for one.
        ASSERT_TRUE(testing::processEventsUntil([&] { return saves.isAsking(); }, 30000));
        saves.choose(path);
        ASSERT_TRUE(testing::processEventsUntil([&] { return !shown(u"creator-export-save"_s); }));
        EXPECT_EQ(message(), u"Belge dosyaya kaydedildi."_s);
    };
    exportAs(0, u"/belgeler/Plan.md"_s);
    const QString markdown = QString::fromUtf8(saves.files().value(u"/belgeler/Plan.md"_s));
    for (const QString &text : {u"Birinci sütun"_s, u"İkinci sütun"_s, u"Devamı"_s, u"Üçüncü sütun"_s})
        EXPECT_TRUE(markdown.contains(text)) << text.toStdString() << " in " << markdown.toStdString();
    EXPECT_EQ(saves.requests().back().suggestedName, u"Plan.md"_s);

    exportAs(2, u"/belgeler/Plan.pdf"_s);
    // A PDF file begins with this signature, so the check shows the format without reading the
    // content.
    EXPECT_TRUE(saves.files().value(u"/belgeler/Plan.pdf"_s).startsWith("%PDF-"));
    EXPECT_EQ(saves.requests().back().suggestedName, u"Plan.pdf"_s);
}

// Fewer columns keep the active column within the new count; a column that holds text is never
// removed, and the page says why.
TEST_F(NoteDocumentPageCommandsTest, FewerColumnsKeepTheActiveColumnInRangeAndNeverDropText)
{
    // The third column is empty, so it can be removed; the second holds text and cannot.
    const NoteDocument note = createNote(columns({{paragraph(u"a1"_s, u"Birinci sütun"_s)},
                                                  {paragraph(u"b1"_s, u"İkinci sütun"_s)}, {}}));
    open(note, 700);
    QWidget *third = page->findChild<QWidget *>(u"creator-column-tab-2"_s);
    ASSERT_TRUE(third);
    QTest::mouseClick(third, Qt::LeftButton);
    settle();
    ASSERT_EQ(page->activeColumn(), 2);
    page->setColumnCount(2);
    settle();
    EXPECT_EQ(page->session()->columns().size(), 2);
    // Column index 2 no longer exists, so the page falls back to 1, the last one left. The label
    // counts from one and shows 2.
    EXPECT_EQ(page->activeColumn(), 1);
    EXPECT_EQ(page->findChild<QLabel *>(u"note-document-active-column"_s)->text(), u"Aktif: 2. sütun"_s);
    EXPECT_EQ(storedContent(note).columns().size(), 2);

    // Going to one column would drop "İkinci sütun", so the request is refused as a whole: session
    // and stored note keep both columns.
    page->setColumnCount(1);
    settle();
    EXPECT_EQ(page->session()->columns().size(), 2);
    EXPECT_EQ(message(), u"Dolu sütunlar kaldırılamaz. Önce içeriği istediğiniz sütuna taşıyın; metinler otomatik "
                         "silinmez veya birleştirilmez."_s);
    EXPECT_TRUE(storedContent(note).plainText().contains(u"İkinci sütun"_s));
}

// "Bul/değiştir" replaces across every column at once and the page counts it; "Belgede bul" takes
// the page to the column of the chosen hit.
TEST_F(NoteDocumentPageCommandsTest, ReplaceChangesEveryColumnAndFindTakesThePageToTheHit)
{
    const NoteDocument note = threeColumns();
    open(note, 700);
    QTest::mouseClick(shown<QPushButton>(u"note-document-replace"_s), Qt::LeftButton);
    settle();
    ASSERT_TRUE(shown(u"creator-document-replace-dialog"_s));
    shown<QLineEdit>(u"creator-document-replace-query"_s)->setText(u"sütun"_s);
    shown<QLineEdit>(u"creator-document-replace-text"_s)->setText(u"kolon"_s);
    // The replacement takes two steps: the review comes first, and only then is it applied.
    QTest::mouseClick(shown<QPushButton>(u"creator-document-replace-review"_s), Qt::LeftButton);
    QTest::mouseClick(shown<QPushButton>(u"creator-document-replace-apply"_s), Qt::LeftButton);
    settle();
    EXPECT_FALSE(shown(u"creator-document-replace-dialog"_s));
    // "sütun" occurs once in each column and not in "Devamı", which makes three matches.
    EXPECT_EQ(message(), u"3 eşleşme değiştirildi. Geri al her sütunda ayrı çalışır."_s);
    // Saves the replaced text now, so that the stored content read next is up to date.
    ASSERT_TRUE(page->session()->flush());
    EXPECT_EQ(storedContent(note).plainText(), u"Birinci kolon\nİkinci kolon\nDevamı\nÜçüncü kolon"_s);

    ASSERT_EQ(page->activeColumn(), 0);
    QTest::mouseClick(shown<QPushButton>(u"note-document-overview"_s), Qt::LeftButton);
    settle();
    shown<QLineEdit>(u"creator-document-overview-query"_s)->setText(u"Üçüncü"_s);
    settle();
    auto *results = shown<QListView>(u"creator-document-overview-results"_s);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->model()->rowCount(), 1);
    const QModelIndex hit = results->model()->index(0, 0);
    // Item views take mouse events on their viewport, and visualRect() is given in viewport
    // coordinates, so the click lands on the hit's row.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualRect(hit).center());
    settle();
    EXPECT_FALSE(shown(u"creator-document-overview-dialog"_s));
    // The hit is in the third column, index 2, so choosing it has to move the page there from
    // column 0.
    EXPECT_EQ(page->activeColumn(), 2);
    EXPECT_EQ(page->findChild<QLabel *>(u"note-document-active-column"_s)->text(), u"Aktif: 3. sütun"_s);
}

} // namespace
} // namespace orvel
