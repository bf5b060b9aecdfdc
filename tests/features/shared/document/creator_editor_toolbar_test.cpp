/*
 * Hosts a complete editor page and checks the toolbar through it: which tools are enabled or shown
 * for a given selection, and what their buttons, menus and dialogs do to the document. State is
 * set through the controller, the session or the editor's setters, and read back from the widgets
 * and the rows. Menus are driven by their signals, not shown on screen, and need to be opened
 * before a choice since opening captures the target. Changing the document or the selection
 * between opening and choosing is how the tests prove that a stale target is refused. Some buttons
 * are found by their position in the toolbar.
 */
#include "features/shared/document/creator_native_document_editor_fixture.h"

#include "editor/controller/editor_test_support.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/viewport/editor_viewport_memory.h"
#include "features/shared/document/creator_editor_toolbar.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::HostedEditorPage;
using testing::ideaTask;

// Identity and creation time come from the ordinary test task; a second task is built around them
// to carry the block type and the format, which ideaTask is not given here.
CreatorIdeaTask formatted(qint64 id, const QString &title, DocumentTextFormat format,
                          CreatorIdeaBlockType type = CreatorIdeaBlockType::paragraph)
{
    const CreatorIdeaTask task = ideaTask(id, title);
    return CreatorIdeaTask(CreatorIdeaTaskFields{.id = task.id(),
                                                 .syncId = task.syncId(),
                                                 .ideaId = task.ideaId(),
                                                 .title = title,
                                                 .createdAt = task.createdAt(),
                                                 .blockType = type,
                                                 .textFormat = format});
}

CreatorIdeaTask todo(qint64 id, const QString &title)
{
    return formatted(id, title, {}, CreatorIdeaBlockType::todo);
}

const DocumentTextFormat kHeadingFormat(2);
// The heading level is 0 and only the quote flag is set, so a tool that reacts to this row reacts
// to its block style and not to a heading.
const DocumentTextFormat kQuotedFormat(0, {}, DocumentTextStyle(DocumentBlockStyle(true, DocumentListStyle::none,
                                                                             DocumentAlignment::start, {}, 0, 0)));

// Adds lookups by object name to the hosted page. They use the pointer they find without checking
// it, so a key that no widget has ends the test run instead of failing one expectation.
struct ToolbarPage : HostedEditorPage {
    using HostedEditorPage::HostedEditorPage;

    // Found by name: the class has no meta-object of its own for findChild to tell it by.
    CreatorEditorToolbar &toolbar() const
    {
        // The cast is unchecked, so this name must belong to the toolbar widget and to no other
        // widget under the editor.
        return *static_cast<CreatorEditorToolbar *>(editor->findChild<QWidget *>(u"creator-editor-toolbar"_s));
    }
    QToolButton *tool(const QString &key) const { return editor->findChild<QToolButton *>(key); }
    bool enabled(const QString &key) const { return tool(key)->isEnabled(); }
    // Asks whether the tool would be visible if the editor were, which ignores whether the window
    // itself is on screen. A tool hidden by its own rule still gives false.
    bool shown(const QString &key) const { return tool(key)->isVisibleTo(editor); }
    void select(int base, int extent) { controller().setSelection(EditorTextSelection::range(base, extent)); }
    // A missing entry is reported as a test failure, but the null pointer is still returned and
    // callers use it directly.
    QAction *entry(QMenu *menu, const QString &key) const
    {
        for (QAction *action : menu->actions())
            if (action->objectName() == key)
                return action;
        ADD_FAILURE() << key.toStdString();
        return nullptr;
    }
    // The menu as a user opens it: its target is captured on opening.
    void open(QMenu *menu) const { Q_EMIT menu->aboutToShow(); }
    // Picks an entry from a menu that open() has already prepared; it does not open the menu
    // itself, so a test can change the document in between. Triggering a disabled action does
    // nothing. Events are processed at the end so that work the choice has queued, such as a
    // dialog, is done before the test looks.
    void choose(QMenu *menu, const QString &key) const
    {
        entry(menu, key)->trigger();
        Q_EMIT menu->aboutToHide();
        QApplication::processEvents();
    }
    QString snack() const { return SnackBarOverlay::of(editor).currentMessage(); }
};

TEST(CreatorEditorToolbar, EachToolFollowsItsRuleOverTheSelection)
{
    ToolbarPage f({ideaTask(1, u"düz metin"_s), formatted(2, u"Başlık"_s, kHeadingFormat), formatted(3, u"alıntı"_s, kQuotedFormat)});
    const QStringList selectionTools{u"creator-format-bold"_s, u"creator-format-italic"_s, u"creator-format-underline"_s,
                                     u"creator-format-strikeThrough"_s, u"creator-format-inline-style"_s};
    f.controller().setSelection(EditorTextSelection::collapsed(2)); // a caret in the plain paragraph
    for (const QString &key : selectionTools)
        EXPECT_FALSE(f.enabled(key)) << key.toStdString();
    for (const QString &key : {u"creator-format-paragraph-style"_s, u"creator-format-list"_s, u"creator-table-menu"_s,
                               u"creator-format-heading"_s, u"creator-clipboard-menu"_s, u"creator-paper-mode-toggle"_s})
        EXPECT_TRUE(f.enabled(key)) << key.toStdString();
    EXPECT_FALSE(f.enabled(u"creator-format-clear"_s)) << "nothing to clear in a plain paragraph";
    EXPECT_FALSE(f.enabled(u"creator-open-link"_s));
    EXPECT_EQ(f.tool(u"creator-format-heading"_s)->text(), u"Normal"_s);

    // "düz metin" has nine characters and a line break, so the heading starts at 10 and the quoted
    // row at 17.
    const int heading = f.controller().lineStarts()[1];
    f.controller().setSelection(EditorTextSelection::collapsed(heading + 1));
    EXPECT_TRUE(f.enabled(u"creator-format-clear"_s)) << "a caret in a heading";
    EXPECT_EQ(f.tool(u"creator-format-heading"_s)->text(), u"Başlık 2"_s);
    f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[2] + 1));
    EXPECT_TRUE(f.enabled(u"creator-format-clear"_s)) << "a caret in a quoted paragraph";

    // Offsets 0 to 12 cover the whole plain row and two letters of the heading. The two levels
    // differ, so the heading button can name neither of them.
    f.select(0, heading + 2);
    EXPECT_EQ(f.tool(u"creator-format-heading"_s)->text(), u"Karışık"_s);
    for (const QString &key : selectionTools)
        EXPECT_TRUE(f.enabled(key)) << key.toStdString();

    // Bold through the button: the mark is set and the button shows it.
    f.select(0, 3);
    QTest::mouseClick(f.tool(u"creator-format-bold"_s), Qt::LeftButton);
    EXPECT_TRUE(f.controller().selectionHasMark(DocumentTextMark::bold));
    EXPECT_TRUE(f.tool(u"creator-format-bold"_s)->isChecked());
    // Bold acts on the selection, so a click that took it away would leave the next formatting
    // tool with nothing to work on.
    EXPECT_EQ(f.controller().value().selection, EditorTextSelection::range(0, 3)) << "the selection stays";
    f.page.screenshot(u"creator_editor_toolbar_full"_s);

    // A link under the selection enables "Bağlantıyı aç".
    f.controller().applyInlineStyle([](const DocumentInlineStyle &style) {
        return style.copyWith({.link = u"https://orvel.app"_s});
    });
    EXPECT_TRUE(f.enabled(u"creator-open-link"_s));
}

TEST(CreatorEditorToolbar, UndoRedoAndTheCompositionRule)
{
    ToolbarPage f({ideaTask(1, u"metin"_s)});
    // The button is looked up again on each call, by position: undo comes first in the toolbar and
    // redo second. The tooltip checks fail if that order changes.
    const auto undo = [&] { return f.toolbar().findChildren<QToolButton *>().at(0); };
    EXPECT_EQ(undo()->toolTip(), u"Geri al"_s);
    EXPECT_FALSE(undo()->isEnabled());
    f.typeAtEnd(u"x"_s);
    EXPECT_TRUE(undo()->isEnabled());
    QTest::mouseClick(undo(), Qt::LeftButton);
    EXPECT_EQ(f.controller().value().text, u"metin"_s);
    QApplication::processEvents();
    QToolButton *redo = f.toolbar().findChildren<QToolButton *>().at(1);
    EXPECT_EQ(redo->toolTip(), u"Yinele"_s);
    EXPECT_TRUE(redo->isEnabled());

    // An open composition disables every formatting tool and the paper toggle.
    f.select(0, 3);
    // The selection made just before matters: the tools are refused because of the composition and
    // not because there is nothing selected.
    editor_test::openComposition(f.controller());
    ASSERT_TRUE(f.controller().compositionIsActive());
    for (const QString &key : {u"creator-format-heading"_s, u"creator-format-list"_s, u"creator-format-paragraph-style"_s,
                               u"creator-format-clear"_s, u"creator-table-menu"_s, u"creator-paper-mode-toggle"_s})
        EXPECT_FALSE(f.enabled(key)) << key.toStdString();
}

TEST(CreatorEditorToolbar, TheTimerToolsFollowTheTodoUnderTheCaret)
{
    // Declared before the page because the timer callback keeps a reference to it; the page is
    // destroyed first.
    QList<CreatorIdeaTask> toggled;
    ToolbarPage f({todo(1, u"kurgu"_s), todo(2, u"çekim"_s), ideaTask(3, u"not"_s)},
                  [&](CreatorNativeDocumentEditorParameters &parameters) {
                      parameters.onToggleTaskTimer = [&](const CreatorIdeaTask &task) { toggled << task; };
                      parameters.taskSeconds = {{1, 3605}, {2, 7260}};
                  });
    // 3605 seconds is one hour, no minutes and 5 seconds, and the zero minutes stay between the
    // other two. 7260 is two hours and one minute, where the zero seconds are left out. A negative
    // total and a task with no entry both read as 0 seconds, and a running task adds its mark
    // after the total.
    const struct {
        int row;
        QHash<qint64, int> seconds;
        std::optional<qint64> running;
        QString recorded;
    } cases[] = {
        {0, {{1, 3605}}, std::nullopt, u"Kayıtlı toplam 1 sa 0 dk 5 sn"_s},
        {1, {{2, 7260}}, std::nullopt, u"Kayıtlı toplam 2 sa 1 dk"_s},
        {1, {{2, -5}}, std::nullopt, u"Kayıtlı toplam 0 sn"_s},
        {0, {}, 1, u"Kayıtlı toplam 0 sn · Çalışıyor"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.recorded.toStdString());
        f.editor->setTaskSeconds(c.seconds);
        f.editor->setRunningTaskId(c.running);
        f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[c.row]));
        ASSERT_TRUE(f.shown(u"creator-task-recorded-time"_s));
        EXPECT_EQ(f.tool(u"creator-task-recorded-time"_s)->text(), c.recorded);
        EXPECT_EQ(f.tool(u"creator-task-timer"_s)->toolTip(),
                  c.running ? u"Madde kronometresini durdur"_s : u"Madde kronometresini başlat"_s);
    }
    // The running todo inside the selection holds the list styles back, not the todo tool.
    f.select(0, f.controller().lineStarts()[2] + 1);
    QMenu *lists = f.toolbar().listMenu();
    f.open(lists);
    for (const QString &key : {u"creator-format-list-none"_s, u"creator-format-list-bullet"_s,
                               u"creator-format-list-numbered"_s})
        EXPECT_FALSE(f.entry(lists, key)->isEnabled()) << key.toStdString();
    EXPECT_TRUE(f.entry(lists, u"creator-format-list-timer-hint"_s)->isVisible());
    EXPECT_EQ(f.entry(lists, u"creator-format-list-timer-hint"_s)->text(), u"Dönüştürmek için kronometreyi durdurun."_s);
    // Closes the menu without a choice, so the checks that follow do not run with it open.
    Q_EMIT lists->aboutToHide();
    EXPECT_TRUE(f.toolbar().findChildren<QToolButton *>().at(4)->isEnabled()) << "Maddeye dönüştür";

    f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[2]));
    EXPECT_FALSE(f.shown(u"creator-task-timer"_s)) << "not on a paragraph";
    EXPECT_FALSE(f.shown(u"creator-task-recorded-time"_s));

    // A new todo has no task id yet: the timer is offered, the time is not; the press saves
    // first and then starts the timer on the saved task.
    f.editor->setRunningTaskId(std::nullopt);
    f.controller().setSelection(EditorTextSelection::collapsed(int(f.controller().value().text.size())));
    f.controller().insertNewline();
    f.controller().replaceSelection(u"yeni"_s);
    // Rows are counted from zero: the three tasks are rows 0 to 2, so the line just added is row
    // 3.
    f.controller().convertToTodo(3);
    EXPECT_TRUE(f.shown(u"creator-task-timer"_s));
    EXPECT_FALSE(f.shown(u"creator-task-recorded-time"_s));
    QTest::mouseClick(f.tool(u"creator-task-timer"_s), Qt::LeftButton);
    // Exactly one save comes from the press. The callback then gets the task under the id it was
    // saved with, 100, and not the unsaved row, which has no id to run a timer on.
    EXPECT_EQ(f.store.calls, 1);
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled[0].title(), u"yeni"_s);
    EXPECT_EQ(toggled[0].id(), std::optional<qint64>(100));
}

// The paper toggle and the timer tool show the glyph of their state in the palette's colour;
// a keystroke that changes neither leaves the icons as they are, so the row is not laid out and
// repainted on every key.
TEST(CreatorEditorToolbar, TheStateIconsFollowTheirStateAndStayPutWhileTyping)
{
    ToolbarPage f({todo(1, u"kurgu"_s)}, [](CreatorNativeDocumentEditorParameters &parameters) {
        parameters.onToggleTaskTimer = [](const CreatorIdeaTask &) {};
    });
    QToolButton *paper = f.tool(u"creator-paper-mode-toggle"_s);
    QToolButton *timer = f.tool(u"creator-task-timer"_s);
    // Compares the drawn pixels, because an icon made anew for the comparison has a cache key of
    // its own even when it looks the same. The colour is read from the palette at each call, so
    // the check also holds after a theme change.
    const auto shows = [&](QToolButton *button, CreatorEditorToolIcon glyph) {
        const QColor colour = f.toolbar().palette().color(QPalette::ButtonText);
        const QSize size = button->iconSize();
        return button->icon().pixmap(size).toImage() == creatorEditorToolIcon(glyph, colour).pixmap(size).toImage();
    };
    f.controller().setSelection(EditorTextSelection::collapsed(2));
    ASSERT_TRUE(f.shown(u"creator-task-timer"_s));
    EXPECT_TRUE(shows(paper, CreatorEditorToolIcon::page));
    EXPECT_TRUE(shows(timer, CreatorEditorToolIcon::play));

    // The cache key changes when a new icon is set, even one with the same picture. Equal keys
    // after typing therefore show that the icon was not replaced at all.
    const qint64 paperIcon = paper->icon().cacheKey();
    const qint64 timerIcon = timer->icon().cacheKey();
    f.focusSurface();
    // The caret is at 2 in "kurgu": typing "ab" gives "kuabrgu" and the backspace takes the b away
    // again, leaving "kuargu". Three edits reach the toolbar without changing the state of either
    // tool.
    QTest::keyClicks(&f.surface(), u"ab"_s);
    QTest::keyClick(&f.surface(), Qt::Key_Backspace);
    QApplication::processEvents();
    ASSERT_EQ(f.controller().rows()[0].title(), u"kuargu"_s);
    EXPECT_EQ(paper->icon().cacheKey(), paperIcon);
    EXPECT_EQ(timer->icon().cacheKey(), timerIcon);

    f.editor->setRunningTaskId(1);
    EXPECT_TRUE(shows(timer, CreatorEditorToolIcon::stop));
    QTest::mouseClick(paper, Qt::LeftButton);
    ASSERT_TRUE(f.session->viewportMemory().paperMode);
    EXPECT_TRUE(shows(paper, CreatorEditorToolIcon::stream));

    // A theme switch reaches the icons with the next refresh.
    QPalette dark = f.toolbar().palette();
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe4, 0xe8));
    f.toolbar().setPalette(dark);
    // This call is the refresh. It changes the timer's state only, yet the paper icon has to be
    // redrawn as well, since its glyph is the same but its colour is not.
    f.editor->setRunningTaskId(std::nullopt);
    EXPECT_TRUE(shows(timer, CreatorEditorToolIcon::play));
    EXPECT_TRUE(shows(paper, CreatorEditorToolIcon::stream));
}

TEST(CreatorEditorToolbar, MenusActOnlyOnTheTargetCapturedWhenTheyOpened)
{
    ToolbarPage f({ideaTask(1, u"birinci"_s), ideaTask(2, u"ikinci"_s)});
    f.controller().setSelection(EditorTextSelection::collapsed(2));
    QMenu *headings = f.toolbar().headingMenu();
    f.open(headings);
    f.choose(headings, u"creator-format-heading-1"_s);
    EXPECT_EQ(f.controller().rows()[0].textFormat().headingLevel(), 1);

    // The document changes while the menu is open: the choice does nothing.
    f.open(headings);
    // Typing at the caret changes the text after the menu captured its target, so level 3 must not
    // be applied and the level 1 from the first choice stays.
    f.controller().replaceSelection(u"x"_s);
    f.choose(headings, u"creator-format-heading-3"_s);
    EXPECT_EQ(f.controller().rows()[0].textFormat().headingLevel(), 1);

    QMenu *lists = f.toolbar().listMenu();
    f.open(lists);
    // Here the text stays the same and only the caret moves to the second row. That alone is
    // enough to refuse the choice; otherwise the bullet would land on a row the menu was not
    // opened for.
    f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[1]));
    f.choose(lists, u"creator-format-list-bullet"_s);
    EXPECT_EQ(f.controller().rows()[1].blockStyle().list(), DocumentListStyle::none) << "the selection moved";
    // Opening again captures the second row, so the same menu now works.
    f.open(lists);
    f.choose(lists, u"creator-format-list-numbered"_s);
    EXPECT_EQ(f.controller().rows()[1].blockStyle().list(), DocumentListStyle::numbered);
    // A second choice from the same opening finds its target consumed.
    f.controller().replaceSelection(u""_s);
    // The menu has not been opened since the numbered list was chosen, so no new target was
    // captured and the list style must stay.
    f.entry(lists, u"creator-format-list-none"_s)->trigger();
    EXPECT_EQ(f.controller().rows()[1].blockStyle().list(), DocumentListStyle::numbered);
}

TEST(CreatorEditorToolbar, TheTableMenuCopiesInAConflictAndDeletesOnlyAfterAnUnchangedConfirmation)
{
    ToolbarPage f({ideaTask(1, u"giriş"_s), testing::tableTask(2, u"tablo"_s, DocumentTable::blank())});
    QMenu *tables = f.toolbar().tableMenu();
    f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[1]));
    f.open(tables);
    for (const QString &key : {u"creator-table-menu-copy"_s, u"creator-table-menu-cut"_s, u"creator-table-menu-delete"_s})
        EXPECT_TRUE(f.entry(tables, key)->isEnabled()) << key.toStdString();
    Q_EMIT tables->aboutToHide();

    // Delete: the confirmation is the editor's blocking dialog; a change while it is open
    // makes the answer remove nothing.
    f.open(tables);
    f.choose(tables, u"creator-table-menu-delete"_s);
    QDialog *confirm = f.dialog(u"creator-table-delete-dialog"_s);
    ASSERT_TRUE(confirm);
    // A pending question holds saving back: flush reports false until the dialog is answered.
    EXPECT_FALSE(f.editor->flush());
    // Only the caret moves; the table itself is untouched. The confirmation must still be refused,
    // because it was given for another selection.
    f.controller().setSelection(EditorTextSelection::collapsed(0));
    QTest::mouseClick(confirm->findChild<QPushButton *>(u"creator-table-delete-confirm"_s), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(f.controller().rows()[1].table().has_value());

    // The refused attempt left the caret in the first row, so it has to return to the table before
    // the menu can target it again.
    f.controller().setSelection(EditorTextSelection::collapsed(f.controller().lineStarts()[1]));
    f.open(tables);
    f.choose(tables, u"creator-table-menu-delete"_s);
    confirm = f.dialog(u"creator-table-delete-dialog"_s);
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->findChild<QPushButton *>(u"creator-table-delete-confirm"_s), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(f.controller().rows().size(), 1);
    EXPECT_TRUE(f.editor->flush()) << "the dialog is closed";

    // In a conflict only copying stays.
    ToolbarPage conflict({ideaTask(1, u"giriş"_s), testing::tableTask(2, u"tablo"_s, DocumentTable::blank())});
    // An unsaved local edit followed by a different text for task 1 from outside is what puts the
    // session in conflict. The table is the same on both sides, so cut and delete are disabled
    // because of the conflict and not because the table changed.
    conflict.typeAtEnd(u"!"_s);
    conflict.session->receiveTasks({ideaTask(1, u"uzak"_s), testing::tableTask(2, u"tablo"_s, DocumentTable::blank())});
    ASSERT_TRUE(conflict.session->hasConflict());
    conflict.controller().setSelection(EditorTextSelection::collapsed(conflict.controller().lineStarts()[1]));
    conflict.open(conflict.toolbar().tableMenu());
    EXPECT_TRUE(conflict.entry(conflict.toolbar().tableMenu(), u"creator-table-menu-copy"_s)->isEnabled());
    EXPECT_FALSE(conflict.entry(conflict.toolbar().tableMenu(), u"creator-table-menu-cut"_s)->isEnabled());
    EXPECT_FALSE(conflict.entry(conflict.toolbar().tableMenu(), u"creator-table-menu-delete"_s)->isEnabled());
}

TEST(CreatorEditorToolbar, TheStyleDialogsApplyToTheSelectionTheyOpenedOn)
{
    ToolbarPage f({ideaTask(1, u"kırmızı olacak"_s)});
    // "kırmızı" is offsets 0 to 7 and "olacak" 8 to 14. The second range is read after applying,
    // to show that the colour stopped at the selection.
    f.select(0, 7);
    QTest::mouseClick(f.tool(u"creator-format-inline-style"_s), Qt::LeftButton);
    QDialog *dialog = f.dialog(u"creator-inline-style-dialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(f.editor->flush()) << "a style dialog blocks saves";
    auto *colour = dialog->findChild<QLineEdit *>(u"creator-style-color"_s);
    colour->setFocus();
    QTest::keyClicks(colour, u"ff0000"_s);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"creator-style-apply"_s), Qt::LeftButton);
    QApplication::processEvents();
    // Six hex digits are typed and the stored colour has a full alpha byte in front: ff0000
    // becomes 0xFFFF0000.
    EXPECT_EQ(f.controller().selectionInlineStyle(), std::optional(DocumentInlineStyle(0xFFFF0000, {}, {}, {})));
    f.controller().setSelection(EditorTextSelection::range(8, 14));
    EXPECT_EQ(f.controller().selectionInlineStyle(), std::optional(DocumentInlineStyle())) << "only the selection";

    // The selection moves while the paragraph dialog is open: nothing is applied.
    QTest::mouseClick(f.tool(u"creator-format-paragraph-style"_s), Qt::LeftButton);
    dialog = f.dialog(u"creator-paragraph-style-dialog"_s);
    ASSERT_TRUE(dialog);
    // A click without a position goes to the middle of the widget, which on a wide checkbox can
    // lie beyond the indicator and its label and toggle nothing. The point near the left edge hits
    // the indicator.
    QTest::mouseClick(dialog->findChild<QCheckBox *>(u"creator-paragraph-quote"_s), Qt::LeftButton, {}, QPoint(8, 8));
    // The dialog opened on offsets 8 to 14. Moving the caret makes its target stale, so the quote
    // is dropped and the user is told why.
    f.controller().setSelection(EditorTextSelection::collapsed(0));
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"creator-style-apply"_s), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(f.controller().rows()[0].blockStyle().quote());
    EXPECT_EQ(f.snack(), u"Belge veya seçim değişti; biçim uygulanmadı. Metni yeniden seçin."_s);
}

TEST(CreatorEditorToolbar, ThePaperToggleWaitsForTableDraftsAndTheCompactRowScrolls)
{
    // The width of 420 is what makes the row too narrow for its tools; the scroll check depends on
    // it.
    ToolbarPage f({ideaTask(1, u"giriş"_s), testing::tableTask(2, u"tablo"_s, DocumentTable::blank())}, {}, 420);
    QToolButton *paper = f.tool(u"creator-paper-mode-toggle"_s);
    EXPECT_EQ(paper->toolTip(), u"A4 görünümü"_s);
    f.page.screenshot(u"creator_editor_toolbar_compact"_s);
    auto *scroll = f.editor->findChild<QScrollArea *>(u"creator-editor-tools-scroll"_s);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0) << "the tools scroll sideways in a narrow column";

    // Copied by value, since the draft is built from the row and the row's key is needed again to
    // remove it.
    const EditorRow row = f.controller().rows()[1];
    const auto source = std::make_shared<const DocumentTable>(*row.table());
    const QString cell = source->rows().front().cells().front().id();
    // The draft holds both the table it started from and the table with the typed text, along with
    // the cell's editing state. The caret at 6 is the end of "taslak".
    const auto draft = std::make_shared<const EditorPendingTableDraft>(
        cell, source, row, f.controller().rows(), source->updateCell(cell, {.text = u"taslak"_s}),
        EditorEditingValue{u"taslak"_s, EditorTextSelection::collapsed(6), {}});
    f.session->pendingTableDrafts().retain(draft);
    EXPECT_FALSE(paper->isEnabled());
    // A draft is removed by row, table and the draft itself. The paper toggle follows the store at
    // once: the button is checked with no event processing between.
    f.session->pendingTableDrafts().remove(row.localKey(), source->id(), draft);
    ASSERT_TRUE(paper->isEnabled());
    QTest::mouseClick(paper, Qt::LeftButton);
    EXPECT_TRUE(f.session->viewportMemory().paperMode);
    EXPECT_EQ(paper->toolTip(), u"Kesintisiz görünüm"_s);
    EXPECT_TRUE(paper->isChecked());
}

} // namespace
} // namespace orvel
