/*
 * Drives the notes archive page in a real window and checks what it shows, what it opens and what
 * reaches the store. The fixture holds the store on a test database, a worker pool for the page's
 * reads and a hand-moved delay in place of waiting. A test usually fills the store, calls show(),
 * acts through clicks, keys or the page's action methods, and then calls settle() so that the
 * worker's result has reached the page before anything is checked. Checks compare row keys,
 * dialogs found by object name, and the store itself, so an action has to change the data and not
 * only the list.
 */
#include "features/notes/archive/notes_archive_page.h"

#include "core/utils/uuid.h"
#include "core/utils/worker_pool.h"
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_notes_store.h"
#include "features/notes/archive/notes_archive_row_delegate.h"
#include "features/notes/archive/notes_folder_destinations.h"
#include "features/notes/archive/notes_name_dialog.h"
#include "features/shared/widgets/alert_dialog.h"
#include "qstring_printing.h"
#include "services/close/manual_delay.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/scoped_application_theme.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/widgets/widget_screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QToolTip>
#include <QVBoxLayout>
#include <atomic>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The store of a real file that counts the searches it answers.
class CountingNotesStore : public SqliteNotesStore {
public:
    using SqliteNotesStore::SqliteNotesStore;
    // The default for `after` is repeated because an override does not take over the default
    // arguments of the method it overrides.
    NoteListPage listDocuments(const NotesStoreSession &binding, const std::optional<QString> &folderId, qint64 limit,
                               const QString &query, bool trashed,
                               const std::optional<NoteListCursor> &after = std::nullopt) override
    {
        // Folder levels and the trash are listed with an empty query, so only real searches are
        // recorded. That lets a test show that clearing the field sent none.
        if (!query.isEmpty())
            searches.push_back(query);
        listedOn = QThread::currentThread();
        return SqliteNotesStore::listDocuments(binding, folderId, limit, query, trashed, after);
    }
    // Has no lock of its own although a worker fills it, so tests look at it only while no search
    // is running.
    std::vector<QString> searches;
    // Atomic because the reading thread writes it while the test's thread reads it. It stays null
    // until the first listing, which tells "nothing read yet" from "read on some thread".
    std::atomic<QThread *> listedOn = nullptr;
};

// Members are built in the order they are declared and destroyed in reverse, and several depend on
// that: the theme outlives the widgets, and the window with its page goes before the workers and
// the store.
class NotesArchivePageTest : public ::testing::Test {
protected:
    // The overlay shares the test's delay, so its timing follows settle() and not the real clock.
    // message() reads from this same overlay.
    NotesArchivePageTest() { SnackBarOverlay::install(&window, delay.delay()); }

    // Shows the page and waits for its first level, so what a test put in the store before this
    // call is what the first read can find. A failed assertion in here ends only this helper, not
    // the test that called it.
    void show(int width = 1100)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Built without a parent: adding it to the window's layout hands it to the window, which
        // deletes it.
        page = new NotesArchivePage(
            shared, binding,
            [this](const NoteSummary &note) {
                // The id is recorded before the hook runs, so a hook that covers the archive still
                // leaves the opening counted.
                opened.push_back(note.id());
                if (afterOpen)
                    afterOpen();
            },
            0, workers, delay.delay());
        layout->addWidget(page);
        window.resize(width, 720);
        window.show();
        // Clicks sent through the window and pixels grabbed from the screen need a window that is
        // really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Moves the page's time on by `by` and waits until the reads that started have reached it.
    void settle(std::chrono::milliseconds by = std::chrono::milliseconds(0))
    {
        // Time moves before the wait, so a read that falls due now is waited for as well. With 319
        // ms already gone, settle(1 ms) starts the search due at 320 ms and returns once its rows
        // are in.
        delay.advance(by);
        // Two signs are needed: a level or a search shows the progress bar, while loading a
        // further page only changes the button's text. The wait runs the event loop, through which
        // the worker's result arrives. On a timeout the test is marked failed but goes on.
        EXPECT_TRUE(QTest::qWaitFor([this] {
            return !child(u"notes-archive-progress"_s)->isVisibleTo(page)
                   && child<QPushButton>(u"notes-load-more"_s)->text() != u"Yükleniyor"_s;
        })) << "the archive is still loading";
    }
    // Writes straight to the store on the test's thread, bypassing the page. Without a folder id
    // the note lies at the top level.
    NoteDocument note(const QString &title, const std::optional<QString> &folderId = std::nullopt,
                      const QString &text = {})
    {
        QList<TextDocumentBlock> blocks;
        // Without text the note still gets its one column, only with no blocks in it.
        if (!text.isEmpty())
            blocks.push_back(TextDocumentBlock(newUuidV4(), 0, text, TextDocumentBlockType::paragraph, false,
                                               Instant::utc(2024, 3, 1)));
        return store.createDocument(binding, TextDocumentContent({TextDocumentColumn(newUuidV4(), 1.0, blocks)}),
                                    folderId, title);
    }
    NoteFolder folder(const QString &name, const std::optional<QString> &parent = std::nullopt)
    {
        return store.createFolder(binding, name, parent);
    }

    QListWidget *list() const { return page->findChild<QListWidget *>(u"notes-archive-list"_s); }
    // Searches the whole window at any depth, hidden widgets included, and returns null when no
    // child has both the name and the type. Tests assert the pointer first where the widget may
    // not be there.
    template <class T = QWidget>
    T *child(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
    // The keys of the rows shown, in order ("folder-…", "note-…").
    QStringList keys() const
    {
        QStringList result;
        // A hidden list may still hold old items, so it counts as showing nothing. This is what
        // lets a test take empty keys for the empty state.
        if (!list()->isVisibleTo(page))
            return result;
        // Section headings are items too but carry no key, so they are left out here. List
        // positions therefore differ from positions in this result: with one section, item(0) is
        // the heading and item(1) is the first key.
        for (int i = 0; i < list()->count(); ++i)
            if (const QString key = list()->item(i)->data(NotesArchivePage::kKeyRole).toString(); !key.isEmpty())
                result.push_back(key);
        return result;
    }
    qsizetype noteRows() const { return keys().filter(QRegularExpression(u"^note-"_s)).size(); }
    // Unlike keys(), this does not ask whether the list is visible. It returns null for a key that
    // has no row.
    QListWidgetItem *row(const QString &key) const
    {
        for (int i = 0; i < list()->count(); ++i)
            if (list()->item(i)->data(NotesArchivePage::kKeyRole).toString() == key)
                return list()->item(i);
        return nullptr;
    }
    // Where the row's painted menu button lies in the list's viewport; empty when it has none.
    QRect menuButton(const QString &rowKey) const
    {
        QListWidgetItem *item = row(rowKey);
        if (!item || item->data(NotesArchiveRowDelegate::kMenuKeyRole).toString().isEmpty())
            return {};
        // The button is painted, not a widget, so there is no child to find. Its place comes from
        // the delegate's own calculation applied to the row's present rectangle.
        return NotesArchiveRowDelegate::menuRect(list()->visualItemRect(item));
    }
    // What the window shows at `point` of the list's viewport once what is due has been
    // painted: the window's own pixels, not a fresh rendering, so a button left unrepainted shows.
    QColor shownAt(QPoint point) const
    {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        // The grabbed image covers the whole window, so the viewport point is first turned into
        // window coordinates. It is then used directly as a pixel position, which takes one image
        // pixel per window unit for granted.
        return shown.pixelColor(list()->viewport()->mapTo(&window, point));
    }
    // Clicks through the viewport as a user would, so the hit test on the painted button is
    // exercised too. The assertion stops a click at the centre of an empty rectangle.
    void clickMenuButton(const QString &rowKey)
    {
        const QRect button = menuButton(rowKey);
        ASSERT_FALSE(button.isEmpty()) << rowKey.toStdString();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, button.center());
    }
    // Makes `key` the list's current row, with the keyboard in the list, and presses `key`.
    void pressOn(const QString &rowKey, Qt::Key key)
    {
        list()->setFocus();
        list()->setCurrentItem(row(rowKey));
        // Key_Enter is the key on the number pad, and Qt reports it with the keypad modifier;
        // Key_Return comes without one.
        QTest::keyClick(list(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
    // The row menu on screen and its entries ("—" for a divider).
    QMenu *shownMenu() const
    {
        // Lets a menu that was just asked for or closed reach its final state. Menus closed
        // earlier may still be children of the window, so only a visible one counts, and null
        // means that none is open.
        QApplication::processEvents();
        for (QMenu *menu : window.findChildren<QMenu *>(u"notes-row-menu"_s))
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    static QStringList entries(const QMenu &menu)
    {
        QStringList result;
        for (const QAction *action : menu.actions())
            result << (action->isSeparator() ? u"—"_s : action->text());
        return result;
    }
    // Returns the visible dialog of that name, or null. Visibility matters because the same name
    // is used again and again, and a dialog already answered may still exist beside the new one.
    // The cast also gives null if the dialog found is not an AlertDialog.
    AlertDialog *dialog(const QString &name) const
    {
        QApplication::processEvents();
        for (QDialog *shown : window.findChildren<QDialog *>(name))
            if (shown->isVisible())
                return dynamic_cast<AlertDialog *>(shown);
        return nullptr;
    }
    // Sends single keystrokes that add to the text already there, so each one restarts the search
    // wait. Tests that want to replace the whole query call setText() instead.
    void type(const QString &text)
    {
        QTest::keyClicks(child<QLineEdit>(u"notes-archive-search"_s), text);
    }
    // The window is const inside a const method while the overlay lookup takes a plain pointer,
    // hence the cast.
    QString message() const { return SnackBarOverlay::of(const_cast<QWidget *>(&window)).currentMessage(); }
    void screenshot(const QString &name) { EXPECT_TRUE(testing::saveScreenshot(window, name)); }
    void screenshotWith(QWidget &over, const QString &name)
    {
        EXPECT_TRUE(testing::saveScreenshotWith(window, over, name));
    }

    // Declared first so that the theme is in place before any widget is built and is lifted only
    // after the last is gone. The pixel tests count on the light theme when they expect a
    // highlight to be darker.
    testing::ScopedApplicationTheme theme{OrvelTheme::light()};
    testing::PlannerTestDatabase db;
    testing::ManualDelay delay;
    // Each reading is one second after the last, starting at 10:00:01, so no two readings are
    // equal and "newest first" has one right answer. `ticks` is declared below but is set before
    // the store, which is built later, can ask for the time.
    Clock clock = [this] { return Instant::utc(2024, 3, 4, 10).addSeconds(++ticks); };
    qint64 ticks = 0;
    CountingNotesStore store{db.database(), clock};
    NotesStoreSession binding = store.bind();
    // Points at the store without owning it: built from an empty pointer, it has no count and no
    // deleter. The page can keep copies, and dropping the last one does not delete this member.
    std::shared_ptr<NotesStorePort> shared{std::shared_ptr<void>(), &store};
    // After the store, so it waits for the reads still running before the store goes.
    WorkerPool workers;
    QWidget window;
    // Null until the test builds the page, and owned by the window from then on.
    NotesArchivePage *page = nullptr;
    std::vector<QString> opened;
    // Empty unless a test sets it; runs inside the page's open callback, before the click that
    // caused it has finished.
    std::function<void()> afterOpen;
};

// A folder's menu lacks the copy entry and the divider, so it is spelled out where it is tested.
// The dash is what entries() writes for a separator.
const QStringList kLiveNoteEntries{u"Yeniden adlandır"_s, u"Taşı"_s, u"Çoğalt"_s, u"—"_s, u"Çöp kutusuna taşı"_s};

// The note inside "Projeler" must not appear at the top, which leaves two folders and one loose
// note: three keys, with the note last.
TEST_F(NotesArchivePageTest, ShowsFoldersThenNotesAndOpensBoth)
{
    const NoteFolder projects = folder(u"Projeler"_s);
    folder(u"Arşivlik"_s);
    const NoteDocument inside = note(u"Yol haritası"_s, projects.id);
    const NoteDocument top = note(u"Alışveriş"_s);
    show();
    const QStringList shown = keys();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(u"folder-"_s));
    EXPECT_EQ(shown[2], u"note-"_s + top.summary.id());
    screenshot(u"notes_archive_folders"_s);

    // A row's text goes on after a line break, so including the break matches the whole name and
    // not just the start of a longer one. The click is made by emitting the list's signal, without
    // a mouse.
    list()->itemClicked(list()->findItems(u"Projeler\n"_s, Qt::MatchStartsWith).value(0));
    settle();
    EXPECT_EQ(keys(), QStringList{u"note-"_s + inside.summary.id()});
    // Breadcrumb 0 is the root and 1 the folder just entered. The last one is disabled because it
    // stands for the level already shown.
    auto *crumb = child<QPushButton>(u"notes-breadcrumb-1"_s);
    ASSERT_TRUE(crumb);
    EXPECT_TRUE(crumb->isVisible());
    EXPECT_EQ(crumb->text(), u"Projeler"_s);
    EXPECT_FALSE(crumb->isEnabled());
    list()->itemClicked(list()->findItems(u"Yol haritası\n"_s, Qt::MatchStartsWith).value(0));
    // No settle() is needed: the page calls the open callback while it handles the click.
    EXPECT_EQ(opened, std::vector<QString>{inside.summary.id()});

    child<QPushButton>(u"notes-breadcrumb-0"_s)->click();
    settle();
    EXPECT_EQ(keys().size(), 3);
}

// The level is read off the window's thread: until it arrives the progress bar shows and no
// empty state claims that nothing is there.
TEST_F(NotesArchivePageTest, TheLevelIsReadOffTheWindowsThreadWhileTheProgressShows)
{
    const NoteDocument only = note(u"Tek not"_s);
    auto *layout = new QVBoxLayout(&window);
    // Built by hand because show() would settle, and the state before the first result is what is
    // looked at here.
    page = new NotesArchivePage(shared, binding, {}, 0, workers, delay.delay());
    layout->addWidget(page);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(child(u"notes-archive-progress"_s)->isVisibleTo(page));
    EXPECT_FALSE(child(u"notes-archive-empty"_s)->isVisibleTo(page));
    settle();
    // Checked first, since a null would also differ from the current thread and let the next check
    // pass with no read at all.
    EXPECT_NE(store.listedOn.load(), nullptr);
    EXPECT_NE(store.listedOn.load(), QThread::currentThread());
    EXPECT_EQ(keys(), QStringList{u"note-"_s + only.summary.id()});
}

TEST_F(NotesArchivePageTest, FiftyOneNotesShowFiftyRowsAndLoadTheLastOnDemand)
{
    // One more than a page holds: 51 notes give a page of 50 and a second page of one.
    for (int i = 1; i <= 51; ++i)
        note(u"Not %1"_s.arg(i));
    show();
    EXPECT_EQ(noteRows(), 50);
    auto *more = child<QPushButton>(u"notes-load-more"_s);
    ASSERT_TRUE(more->isVisibleTo(page));
    EXPECT_EQ(more->text(), u"Daha fazla not yükle"_s);
    // Newest first: the first note made is the one left for the second page.
    EXPECT_FALSE(keys().join(u',').contains(u"Not 1\n"_s));
    more->click();
    settle();
    EXPECT_EQ(noteRows(), 51);
    // The second page is added below the first, so the oldest note is the last item. The line
    // break keeps "Not 1" from matching "Not 10".
    EXPECT_TRUE(list()->item(list()->count() - 1)->text().startsWith(u"Not 1\n"_s));
    // With nothing further to load, the button goes away.
    EXPECT_FALSE(more->isVisibleTo(page));
}

// The keys fall at 0, 100 and 200 ms, and each restarts the wait, so the search is due at 520 ms.
// At 519 ms nothing may have been sent, and one millisecond later exactly one search goes out, for
// "dom" and not for "d" or "do".
TEST_F(NotesArchivePageTest, ThreeKeystrokesSendOneSearch320MillisecondsAfterTheLast)
{
    note(u"Bahçe planı"_s, std::nullopt, u"domates ve biber"_s);
    note(u"Kitaplar"_s, std::nullopt, u"roman listesi"_s);
    const NoteFolder folderShown = folder(u"Ev"_s);
    show();
    type(u"d"_s);
    delay.advance(std::chrono::milliseconds(100));
    type(u"o"_s);
    delay.advance(std::chrono::milliseconds(100));
    type(u"m"_s);
    // The page counts as busy from the first keystroke, before any search is sent, and nothing can
    // be created meanwhile.
    EXPECT_TRUE(child(u"notes-archive-progress"_s)->isVisibleTo(page));
    EXPECT_FALSE(child(u"notes-create-note"_s)->isEnabled());
    EXPECT_FALSE(child(u"notes-create-folder"_s)->isEnabled());
    delay.advance(std::chrono::milliseconds(319));
    EXPECT_TRUE(store.searches.empty());
    settle(std::chrono::milliseconds(1));
    EXPECT_EQ(store.searches, std::vector<QString>{u"dom"_s});
    EXPECT_FALSE(child(u"notes-archive-progress"_s)->isVisibleTo(page));
    // A search lists notes of every folder only, each with its excerpt.
    const QStringList shown = keys();
    // Only the first note matches, and by its text: "dom" is in "domates" but not in its title.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown.join(u',').contains(folderShown.id));
    EXPECT_TRUE(list()->item(1)->text().contains(u"domates"_s));
    screenshot(u"notes_archive_search"_s);
    EXPECT_EQ(child(u"notes-breadcrumb-scroll"_s)->findChild<QLabel *>()->text(),
              u"Tüm arşivde arama • Arama klasörlerden bağımsızdır"_s)
        << "two notices, not one run-on sentence";

    // Spaces only commit an empty query: the folder level again, and "Yeni not" stays enabled.
    child<QLineEdit>(u"notes-archive-search"_s)->setText(u"   "_s);
    settle(NotesArchivePage::kSearchDebounce);
    // Still one: the blanks were trimmed away, and the store does not record an empty query.
    EXPECT_EQ(store.searches.size(), 1u);
    EXPECT_EQ(keys().size(), 3);
    EXPECT_TRUE(child(u"notes-create-note"_s)->isEnabled());

    child<QLineEdit>(u"notes-archive-search"_s)->setText(u"yok böyle"_s);
    settle(NotesArchivePage::kSearchDebounce);
    EXPECT_EQ(child<QLabel>(u"notes-archive-empty-title"_s)->text(), u"Eşleşen not bulunamadı"_s);
    child<QPushButton>(u"notes-archive-clear-search"_s)->click();
    settle(NotesArchivePage::kSearchDebounce);
    // Both notes and the folder are back, because clearing the search returns to the folder level.
    EXPECT_EQ(keys().size(), 3);
}

TEST_F(NotesArchivePageTest, TheTrashListsTrashedNotesAndRestoresThem)
{
    show();
    child<QPushButton>(u"notes-mode-trash"_s)->click();
    settle();
    EXPECT_TRUE(child<QPushButton>(u"notes-mode-trash"_s)->isChecked());
    EXPECT_FALSE(child<QPushButton>(u"notes-mode-archive"_s)->isChecked());
    EXPECT_EQ(child<QLabel>(u"notes-archive-empty-title"_s)->text(), u"Çöp kutusu boş"_s);
    EXPECT_TRUE(child(u"notes-archive-empty"_s)->isVisibleTo(page));
    EXPECT_FALSE(child(u"notes-create-note"_s)->isEnabled());
    screenshot(u"notes_archive_trash_empty"_s);

    const NoteDocument gone = note(u"Eski taslak"_s);
    store.setTrashed(binding, gone.summary, true);
    // The note was made and trashed behind the page's back. Passing the inputs again with 1, where
    // the page was built with 0, makes it read the store anew.
    page->setInputs(shared, binding, 1);
    settle();
    EXPECT_EQ(keys(), QStringList{u"note-"_s + gone.summary.id()});
    EXPECT_EQ(page->noteActions(), std::vector<NotesNoteAction>{NotesNoteAction::restore});
    // In the trash a note row opens nothing.
    list()->itemClicked(list()->item(1));
    EXPECT_TRUE(opened.empty());
    screenshot(u"notes_archive_trash"_s);
    // Restoring asks for no confirmation, so settle() can follow at once; moving to the trash
    // opens a dialog first.
    page->runNoteAction(gone.summary.id(), NotesNoteAction::restore);
    settle();
    EXPECT_TRUE(keys().isEmpty());
    // An empty list alone could be a display matter, so the store is asked whether the note has
    // really left the trash.
    EXPECT_FALSE(store.open(binding, gone.summary.id()).summary.trashedAt().has_value());
}

TEST_F(NotesArchivePageTest, AFolderThatIsNotEmptyStaysAndSaysWhy)
{
    const NoteFolder full = folder(u"Dolu"_s);
    note(u"İçerideki"_s, full.id);
    show();
    // This only opens the question; the attempt is made when the dialog is confirmed. The refusal
    // then comes as a snack bar message, and the folder keeps its row.
    page->runFolderAction(full.id, NotesFolderAction::trash);
    AlertDialog *confirm = dialog(u"notes-trash-folder-dialog"_s);
    ASSERT_TRUE(confirm);
    screenshotWith(*confirm, u"notes_archive_trash_folder_dialog"_s);
    confirm->confirmButton()->click();
    settle();
    EXPECT_EQ(message(), u"Klasör boş değil. Önce içindeki not ve klasörleri taşıyın."_s);
    EXPECT_TRUE(keys().contains(u"folder-"_s + full.id));
}

// A confirmed action while another still runs is not dropped in silence.
TEST_F(NotesArchivePageTest, AnActionConfirmedWhileAnotherRunsIsToldAndNotRun)
{
    const NoteDocument first = note(u"Birinci"_s);
    const NoteDocument second = note(u"İkinci"_s);
    show();
    page->runNoteAction(first.summary.id(), NotesNoteAction::trash);
    ASSERT_TRUE(dialog(u"notes-trash-note-dialog"_s));
    dialog(u"notes-trash-note-dialog"_s)->confirmButton()->click();
    // There is no settle() after the first confirmation, so the first action still counts as
    // running when the second is confirmed. The second dialog opens all the same: the refusal
    // comes on confirming, not on asking.
    page->runNoteAction(second.summary.id(), NotesNoteAction::trash);
    AlertDialog *again = dialog(u"notes-trash-note-dialog"_s);
    ASSERT_TRUE(again);
    again->confirmButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(message(), u"Başka bir işlem sürüyor. Bitince yeniden deneyin."_s);
    settle();
    EXPECT_TRUE(store.open(binding, first.summary.id()).summary.trashedAt().has_value());
    // The refused action was not queued either: once the first has finished, the second note is
    // still live.
    EXPECT_FALSE(store.open(binding, second.summary.id()).summary.trashedAt().has_value());
}

TEST_F(NotesArchivePageTest, NamesAreCheckedBeforeTheyReachTheStore)
{
    struct Case {
        QString text;
        std::optional<QString> problem;
    };
    const QString tooLong = u"Ad 1–200 karakter ve tek satır olmalı."_s;
    // The name is trimmed before it is measured: two blanks, 200 letters and one blank are 203
    // characters but pass as 200. Blanks alone trim to nothing and get their own message. A tab, a
    // line break or a delete character inside the name is refused however short the name is.
    const std::vector<Case> cases{
        {QString(200, u'a'), std::nullopt}, {QString(201, u'a'), tooLong},  {u"  Plan  "_s, std::nullopt},
        {u"   "_s, u"Bir ad girin."_s},     {u"a\tb"_s, tooLong},            {u"a\nb"_s, tooLong},
        {u"a\u007Fb"_s, tooLong},           {u"  "_s + QString(200, u'b') + u" "_s, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(notesNameProblem(c.text), c.problem) << c.text.size();
}

TEST_F(NotesArchivePageTest, ANewNoteIsNamedCreatedInTheOpenFolderAndOpened)
{
    const NoteFolder home = folder(u"Ev"_s);
    show();
    // Item 0 is the section heading, so item 1 is the folder.
    list()->itemClicked(list()->item(1));
    settle();
    child<QPushButton>(u"notes-create-note"_s)->click();
    AlertDialog *named = dialog(u"notes-name-dialog"_s);
    ASSERT_TRUE(named);
    auto *field = named->findChild<QLineEdit *>(u"notes-name-field"_s);
    EXPECT_EQ(field->text(), u"Yeni not"_s);
    // Typing stops at 200 characters.
    field->setText(QString(201, u'x'));
    EXPECT_EQ(field->text().size(), 200);
    // A blank name can be typed but not confirmed: the error appears and the dialog stays open, as
    // the assertion below the screenshot checks.
    field->setText(u"   "_s);
    named->confirmButton()->click();
    EXPECT_EQ(named->findChild<QLabel *>(u"notes-name-error"_s)->text(), u"Bir ad girin."_s);
    screenshotWith(*named, u"notes_name_dialog_error"_s);
    ASSERT_TRUE(dialog(u"notes-name-dialog"_s));
    field->setText(u"  Market listesi "_s);
    named->confirmButton()->click();
    settle();
    ASSERT_EQ(opened.size(), 1u);
    const NoteDocument made = store.open(binding, opened[0]);
    // The blanks around the typed name do not reach the store.
    EXPECT_EQ(made.summary.title(), u"Market listesi"_s);
    EXPECT_EQ(made.summary.folderId(), home.id);
    EXPECT_EQ(made.content.columns().size(), 1);
}

// A copy of a long title is prefilled past the limit and refused until shortened.
TEST_F(NotesArchivePageTest, ALongCopyTitleIsRefusedUntilShortened)
{
    const NoteDocument original = note(QString(196, u'k'));
    show();
    page->runNoteAction(original.summary.id(), NotesNoteAction::duplicate);
    AlertDialog *named = dialog(u"notes-name-dialog"_s);
    ASSERT_TRUE(named);
    auto *field = named->findChild<QLineEdit *>(u"notes-name-field"_s);
    // The copy's title adds 8 characters, giving 204, and the field keeps them all. In the new
    // note dialog the same field name stops at 200, so here only the check on confirming holds the
    // limit.
    EXPECT_EQ(field->text().size(), 196 + 8);
    named->confirmButton()->click();
    EXPECT_EQ(named->findChild<QLabel *>(u"notes-name-error"_s)->text(), u"Ad 1–200 karakter ve tek satır olmalı."_s);
    EXPECT_TRUE(named->isVisible());
    field->setText(u"Kısa kopya"_s);
    named->confirmButton()->click();
    settle();
    const QStringList shown = keys();
    // The original and one copy: the refused attempt created nothing.
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(list()->findItems(u"Kısa kopya\n"_s, Qt::MatchStartsWith).size(), 1);
}

TEST_F(NotesArchivePageTest, DestinationsAreListedBreadthFirstWithTheirPaths)
{
    const NoteFolder a = folder(u"A"_s);
    const NoteFolder b = folder(u"B"_s, a.id);
    folder(u"C"_s, b.id);
    const NoteFolder d = folder(u"D"_s);
    // Lists the labels with one folder left out, or with none left out. The last argument is a
    // question the loader asks as it goes; answering false makes it return nothing, which is
    // checked below.
    const auto labels = [&](const std::optional<QString> &exclude) {
        QStringList result;
        for (const NotesFolderDestination &destination :
             loadNotesFolderDestinations(store, binding, exclude, [] { return true; }))
            result.push_back(destination.label);
        return result;
    };
    // A and D lie at the top, B in A and C in B. Each depth is finished before the next, so D
    // comes before "A / B".
    EXPECT_EQ(labels(std::nullopt), (QStringList{u"A"_s, u"D"_s, u"A / B"_s, u"A / B / C"_s}));
    // Leaving out B takes C with it, since a folder must not be moved into itself or below itself.
    EXPECT_EQ(labels(b.id), (QStringList{u"A"_s, u"D"_s}));
    EXPECT_TRUE(loadNotesFolderDestinations(store, binding, std::nullopt, [] { return false; }).empty());

    // A note at the top level starts at "Arşiv kökü"; the chosen path is where it goes.
    const NoteDocument loose = note(u"Gezgin"_s);
    show();
    page->runNoteAction(loose.summary.id(), NotesNoteAction::move);
    AlertDialog *move = dialog(u"notes-move-dialog"_s);
    ASSERT_TRUE(move);
    auto *box = move->findChild<QComboBox *>(u"notes-move-destination"_s);
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries.push_back(box->itemText(i));
    EXPECT_EQ(entries, (QStringList{u"Arşiv kökü"_s, u"A"_s, u"D"_s, u"A / B"_s, u"A / B / C"_s}));
    EXPECT_EQ(box->currentText(), u"Arşiv kökü"_s);
    screenshotWith(*move, u"notes_move_dialog"_s);
    // The root entry stands before the loaded folders, so 0 is the root, 1 is A, 2 is D and 3 is
    // "A / B".
    box->setCurrentIndex(3);
    move->confirmButton()->click();
    settle();
    EXPECT_EQ(store.open(binding, loose.summary.id()).summary.folderId(), b.id);

    // Moving A offers neither A nor anything below it, and starts where A lies.
    page->runFolderAction(a.id, NotesFolderAction::move);
    move = dialog(u"notes-move-dialog"_s);
    ASSERT_TRUE(move);
    box = move->findChild<QComboBox *>(u"notes-move-destination"_s);
    EXPECT_EQ(box->count(), 2); // "Arşiv kökü" and D
    EXPECT_EQ(box->currentText(), u"Arşiv kökü"_s);
    // With A and all below it gone from the choices, index 1 is now D.
    box->setCurrentIndex(1);
    move->confirmButton()->click();
    settle();
    EXPECT_EQ(store.listFolders(binding, d.id, false).size(), 1u);
}

TEST_F(NotesArchivePageTest, ReturnAndEnterOpenTheCurrentRowF2RenamesItAndTheMenuKeyShowsItsMenu)
{
    const NoteFolder home = folder(u"Ev"_s);
    const NoteDocument plan = note(u"Plan"_s);
    show();
    const QString noteKey = u"note-"_s + plan.summary.id();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Cleared for each key, so the second key has to open the note itself and cannot pass on
        // the first one's result.
        opened.clear();
        pressOn(noteKey, key);
        EXPECT_EQ(opened, std::vector<QString>{plan.summary.id()}) << key;
    }

    pressOn(noteKey, Qt::Key_F2);
    AlertDialog *named = dialog(u"notes-name-dialog"_s);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->findChild<QLineEdit *>(u"notes-name-field"_s)->text(), u"Plan"_s);
    // Dismissed without renaming, so "Plan" and "Ev" keep their names for the checks that follow.
    named->reject();
    pressOn(u"folder-"_s + home.id, Qt::Key_F2);
    named = dialog(u"notes-name-dialog"_s);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->findChild<QLineEdit *>(u"notes-name-field"_s)->text(), u"Ev"_s);
    named->reject();

    pressOn(noteKey, Qt::Key_Menu);
    QMenu *menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(*menu), kLiveNoteEntries);
    // The menu is a window of its own with a position on the screen, so the row's rectangle is
    // turned into screen coordinates before the two are compared.
    const QRect shownRow(list()->viewport()->mapToGlobal(list()->visualItemRect(row(noteKey)).topLeft()),
                         list()->visualItemRect(row(noteKey)).size());
    // Up to one row height of distance is allowed between the row's lower edge and the menu's top.
    EXPECT_LE(std::abs(menu->geometry().top() - shownRow.bottom()), shownRow.height())
        << "the menu opens at its row, not at the pointer";
    menu->close();

    pressOn(u"folder-"_s + home.id, Qt::Key_Return);
    settle();
    auto *crumb = child<QPushButton>(u"notes-breadcrumb-1"_s);
    ASSERT_TRUE(crumb);
    EXPECT_EQ(crumb->text(), u"Ev"_s);
}

TEST_F(NotesArchivePageTest, EveryRowHasAnActionMenuButtonNamedForItsRow)
{
    const NoteFolder home = folder(u"Ev"_s);
    const NoteDocument plan = note(u"Plan"_s);
    show();
    const QString folderKey = u"folder-"_s + home.id;
    const QString noteKey = u"note-"_s + plan.summary.id();
    EXPECT_EQ(row(folderKey)->data(NotesArchiveRowDelegate::kMenuKeyRole).toString(), u"folder-menu-"_s + home.id);
    EXPECT_EQ(row(noteKey)->data(NotesArchiveRowDelegate::kMenuKeyRole).toString(), u"note-menu-"_s + plan.summary.id());
    // The button is painted and so has no accessible name of its own; the row's description
    // carries it, with the row's title added.
    EXPECT_EQ(row(folderKey)->data(Qt::AccessibleDescriptionRole).toString(), u"Klasör işlemleri: Ev"_s);
    EXPECT_EQ(row(noteKey)->data(Qt::AccessibleDescriptionRole).toString(), u"Not işlemleri: Plan"_s);
    // The button sits at its own row's end and names itself in its tool tip.
    const QRect noteButton = menuButton(noteKey);
    EXPECT_TRUE(list()->visualItemRect(row(noteKey)).contains(noteButton));
    EXPECT_GT(noteButton.left(), list()->visualItemRect(row(noteKey)).center().x());
    for (const auto &[key, tip] : {std::pair{folderKey, u"Klasör işlemleri"_s}, std::pair{noteKey, u"Not işlemleri"_s}}) {
        // The event is sent by hand instead of hovering until the tip appears. It needs both
        // positions: the local one to find the button and the one on the screen to place the tip.
        QHelpEvent help(QEvent::ToolTip, menuButton(key).center(), list()->viewport()->mapToGlobal(menuButton(key).center()));
        QApplication::sendEvent(list()->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), tip);
    }
    QToolTip::hideText();

    clickMenuButton(noteKey);
    QMenu *menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(*menu), kLiveNoteEntries);
    EXPECT_TRUE(opened.empty()) << "the button opens its menu, not the note";
    EXPECT_TRUE(list()->selectedItems().isEmpty()) << "nor does it select the row";
    screenshotWith(*menu, u"notes_archive_row_menu"_s);
    // The first entry is the rename action, so choosing it must bring up the name dialog.
    menu->actions().front()->trigger();
    ASSERT_TRUE(dialog(u"notes-name-dialog"_s));
    dialog(u"notes-name-dialog"_s)->reject();

    clickMenuButton(folderKey);
    menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(*menu), (QStringList{u"Yeniden adlandır"_s, u"Taşı"_s, u"Çöp kutusuna taşı"_s}));
    menu->close();

    // A click on the row beside the button still opens the note.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(row(noteKey)).center());
    EXPECT_EQ(opened, std::vector<QString>{plan.summary.id()});
}

// A row's menu button answers the pointer as a tool button does: a round under the pointer, a
// deeper one while pressed on it, which lifts when the pointer is dragged off (letting go there
// opens nothing); the round follows the pointer to another row's button and goes when the
// pointer leaves the list.
TEST_F(NotesArchivePageTest, ARowsMenuButtonLightsUpUnderThePointerAndSinksWhilePressed)
{
    const NoteFolder home = folder(u"Ev"_s);
    const NoteDocument plan = note(u"Plan"_s);
    show();
    QWidget *viewport = list()->viewport();
    const QRect noteButton = menuButton(u"note-"_s + plan.summary.id());
    const QRect folderButton = menuButton(u"folder-"_s + home.id);
    // Inside the button's round beside its icon, and the row's own colour left of the button.
    const auto ring = [](const QRect &button) { return QPoint(button.left() + 4, button.center().y()); };
    const auto beside = [](const QRect &button) { return QPoint(button.left() - 6, button.center().y()); };
    // Taken before the pointer comes near; later checks use it as the colour of a row with nothing
    // lit.
    const QColor plain = shownAt(beside(noteButton));
    EXPECT_EQ(shownAt(ring(noteButton)), plain) << "a round with the pointer away";

    QTest::mouseMove(viewport, noteButton.center());
    const QColor hovered = shownAt(ring(noteButton));
    EXPECT_LT(hovered.lightness(), plain.lightness()) << "no highlight under the pointer";
    // Compared with its own row's colour and not with `plain`, so the check does not depend on
    // both rows having the same background.
    EXPECT_EQ(shownAt(ring(folderButton)), shownAt(beside(folderButton))) << "another row's button lit up";

    QTest::mousePress(viewport, Qt::LeftButton, {}, noteButton.center());
    EXPECT_LT(shownAt(ring(noteButton)).lightness(), hovered.lightness()) << "not sunken while pressed";
    screenshot(u"notes_archive_row_menu_pressed"_s);
    QTest::mouseMove(viewport, beside(noteButton));
    EXPECT_EQ(shownAt(ring(noteButton)), plain) << "still sunken with the pointer dragged off";
    // Let go beside the button on the same row: neither the menu nor the note may open, since the
    // press began on the button.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside(noteButton));
    EXPECT_FALSE(shownMenu()) << "a press let go off the button opened its menu";
    EXPECT_TRUE(opened.empty());

    QTest::mouseMove(viewport, folderButton.center());
    EXPECT_EQ(shownAt(ring(noteButton)), plain) << "the round stayed behind";
    EXPECT_EQ(shownAt(ring(folderButton)), hovered);
    // Sent by hand because the test moves the pointer only inside the list.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(shownAt(ring(folderButton)), shownAt(beside(folderButton))) << "a round with the pointer off the list";
}

// One click opens a note; the second click of a double-click used to land in the note just
// opened and select a word there, which the next keystroke replaced.
TEST_F(NotesArchivePageTest, ADoubleClickOpensTheNoteOnceAndSelectsNothingInIt)
{
    const NoteDocument plan = note(u"Plan"_s);
    QPointer<QPlainTextEdit> editor;
    afterOpen = [&] {
        // What the workspace does: the note's editor takes the archive's place under the pointer.
        editor = new QPlainTextEdit(u"kelime kelime kelime"_s, &window);
        editor->setGeometry(window.rect());
        editor->show();
        editor->setFocus();
    };
    show();
    // In window coordinates, because the clicks go to the window and not to the list. Each click
    // then lands on whatever lies at that point at the time, which after the first one is the
    // editor.
    const QPoint at =
        list()->viewport()->mapTo(&window, list()->visualItemRect(row(u"note-"_s + plan.summary.id())).center());
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(opened, std::vector<QString>{plan.summary.id()});
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->textCursor().hasSelection()) << editor->textCursor().selectedText().toStdString();
}

// Trashed notes and folders are found in the trash wherever they lay; live folders are not there.
TEST_F(NotesArchivePageTest, TheTrashListsEveryTrashedNoteAndFolderAndNoLiveFolder)
{
    const NoteFolder home = folder(u"Ev"_s);
    const NoteFolder old = folder(u"Eski"_s, home.id);
    const NoteDocument inside = note(u"İçerideki"_s, home.id);
    note(u"Duran"_s, home.id);
    store.setTrashed(binding, inside.summary, true);
    // Name and parent are passed unchanged; only the last argument differs, putting the folder in
    // the trash.
    store.updateFolder(binding, old, old.name, old.parentId, true);
    show();
    child<QPushButton>(u"notes-mode-trash"_s)->click();
    settle();
    // "Ev" is missing although a trashed note lies in it, and "Duran" is missing because it is
    // live. The trash is one flat list, not a tree to walk through.
    EXPECT_EQ(keys(), (QStringList{u"folder-"_s + old.id, u"note-"_s + inside.summary.id()}));
    EXPECT_EQ(list()->item(0)->text(), u"Çöpteki klasörler"_s);
    EXPECT_EQ(page->folderActions(old.id), std::vector<NotesFolderAction>{NotesFolderAction::restore});
    screenshot(u"notes_archive_trash_everywhere"_s);

    // In the trash the rows open nothing, by click or by key, and F2 renames nothing.
    list()->itemClicked(row(u"folder-"_s + old.id));
    // Opening is reported while the key is handled, so the checks below need no settle().
    pressOn(u"note-"_s + inside.summary.id(), Qt::Key_Return);
    pressOn(u"note-"_s + inside.summary.id(), Qt::Key_F2);
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(dialog(u"notes-name-dialog"_s));
    EXPECT_EQ(keys().size(), 2);

    clickMenuButton(u"note-"_s + inside.summary.id());
    QMenu *menu = shownMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(entries(*menu), QStringList{u"Geri getir"_s});
    menu->actions().front()->trigger();
    settle();
    EXPECT_EQ(keys(), QStringList{u"folder-"_s + old.id});
    const NoteSummary restored = store.open(binding, inside.summary.id()).summary;
    EXPECT_FALSE(restored.trashedAt().has_value());
    // The note goes back into the folder it was trashed from, not to the top level.
    EXPECT_EQ(restored.folderId(), home.id);
}

} // namespace
} // namespace orvel
