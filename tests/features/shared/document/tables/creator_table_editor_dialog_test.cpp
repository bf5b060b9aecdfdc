/*
 * Drives the table editor dialog with simulated clicks, keys and input-method events, then checks
 * the labels, buttons, fields and keyboard focus that result. Each test opens its own
 * TableEditorWindow, whose apply function records the draft in `applied` and answers with
 * `refusal`, and whose close callback records into `results`; the two lists together tell a save
 * from a refusal or a cancel. Widgets are looked up by object name, and sampleTable supplies
 * zero-based ids such as "r1c0", while the selection label counts rows and columns from one. Steps
 * within a test build on each other, so an added or removed edit shifts the undo counts that
 * follow.
 */
#include "features/shared/document/tables/creator_table_editor_dialog.h"

#include "features/shared/document/tables/table_editor_window.h"

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::sampleTable;
using testing::TableEditorWindow;

// The dialog's own message for a draft over the storage budget. A refusal by the apply function
// shows the text that function returned instead.
const QString kSaveFailed = u"Tablo uygulanamadı. Taslağınız bu pencerede korunuyor."_s;

// Both indexes are positions, not ids, and have to lie inside the table.
QString cellText(const DocumentTable &table, int row, int column) { return table.rows()[row].cells()[column].text(); }

TEST(CreatorTableEditorDialog, TypedTextIsOneStepPerCharacterAndKaydetClosesWithTheAppliedDraft)
{
    TableEditorWindow editor(DocumentTable::blank());
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 1"_s);
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-undo"_s));
    // A blank table's cell ids are not known here, so the id is cut out of the first field's
    // object name. The helpers take the bare id and put the prefix back themselves.
    const QString first = editor.dialog()->findChildren<TableCellTextController *>().front()->objectName();
    const QString firstId = first.mid(QStringLiteral("creator-table-editor-cell-").size());

    EXPECT_EQ(editor.dialog()->focusWidget(), editor.cell(firstId)) << "the first cell has the keyboard";
    editor.type(firstId, u"abc"_s);
    editor.screenshot(u"creator-table-editor-dialog"_s);
    // Three typed characters make three steps, so two undos turn "abc" into "a". The redo below
    // gives "ab", and one more undo returns to "a", the text that is saved.
    editor.press(u"creator-table-editor-undo"_s, 2);
    EXPECT_EQ(editor.cell(firstId)->text(), u"a"_s) << "each typed character was its own step";
    EXPECT_EQ(editor.cell(firstId)->textCursor().position(), 1) << "the restored text has its caret at its end";
    editor.click(u"creator-table-editor-redo"_s);
    EXPECT_EQ(editor.cell(firstId)->text(), u"ab"_s);
    editor.press(u"creator-table-editor-undo"_s, 1);

    editor.click(u"creator-table-editor-save"_s);
    ASSERT_EQ(editor.applied.size(), 1u);
    // These checks are assertions because front() needs a non-empty list and the dereference below
    // needs a result that holds a table.
    ASSERT_EQ(editor.results.size(), 1u);
    ASSERT_TRUE(editor.results.front());
    const DocumentTable &saved = *editor.results.front();
    EXPECT_EQ(saved, editor.applied.front());
    EXPECT_EQ(saved.rows().size(), 2);
    EXPECT_EQ(saved.columns().size(), 2);
    EXPECT_EQ(cellText(saved, 0, 0), u"a"_s);
    EXPECT_TRUE(saved.encode().contains(u"\"version\":1"_s)) << saved.encode().toStdString();
    EXPECT_TRUE(editor.window.closed());
}

TEST(CreatorTableEditorDialog, LeavingWithoutSavingGivesNothingAndAppliesNothing)
{
    // Both ways out are tried on a changed draft: the cancel button here, and the Escape key
    // pressed inside a cell for the second window.
    TableEditorWindow cancelled(sampleTable(2, 2));
    cancelled.type(u"r0c0"_s, u"x"_s);
    cancelled.click(u"creator-table-editor-cancel"_s);
    TableEditorWindow escaped(sampleTable(2, 2));
    escaped.type(u"r0c0"_s, u"x"_s);
    QTest::keyClick(escaped.cell(u"r0c0"_s), Qt::Key_Escape);
    QApplication::processEvents();
    for (const TableEditorWindow *editor : {&cancelled, &escaped}) {
        EXPECT_TRUE(editor->window.closed());
        EXPECT_TRUE(editor->applied.empty());
        // The close callback ran exactly once and carried an empty optional, which is how leaving
        // without a save is reported.
        ASSERT_EQ(editor->results.size(), 1u);
        EXPECT_FALSE(editor->results.front());
    }
}

TEST(CreatorTableEditorDialog, ARefusedOrOversizedTableKeepsTheDialogOpenWithTheDraft)
{
    TableEditorWindow refused(sampleTable(2, 2));
    // The apply function reads `refusal` when it is called, so setting it after the window is open
    // still takes effect. A string means refused, an empty optional means accepted.
    refused.refusal = u"Tablo belgede bulunamadı."_s;
    refused.type(u"r1c1"_s, u"b"_s);
    refused.click(u"creator-table-editor-save"_s);
    EXPECT_FALSE(refused.window.closed());
    // The draft did reach the apply function, unlike the oversized tables below, which are stopped
    // before it.
    EXPECT_EQ(refused.applied.size(), 1u);
    EXPECT_TRUE(refused.shows(u"creator-table-editor-error"_s));
    EXPECT_EQ(refused.text(u"creator-table-editor-error"_s), u"Tablo belgede bulunamadı."_s);
    refused.type(u"r1c1"_s, u"c"_s);
    EXPECT_FALSE(refused.shows(u"creator-table-editor-error"_s)) << "the next accepted edit clears the line";
    EXPECT_EQ(refused.cell(u"r1c1"_s)->text(), u"bc"_s);

    // Over the budget by code units, and by UTF-8 bytes with fewer units; in lines, as a long
    // text is written.
    const QString overUnits = (QString(63, u'a') + u'\n').repeated(DocumentTable::kStorageBudget / 64 + 1);
    // The letter U+011F is one code unit but two bytes in UTF-8, so a line of 64 units has 126
    // bytes of letters before its newline. Dividing by 128 instead of 64 therefore leaves about
    // half as many units as the budget, and only a byte count can catch it.
    const QString overBytes = (QString(63, QChar(0x011F)) + u'\n').repeated(DocumentTable::kStorageBudget / 128 + 1);
    for (const QString &big : {overUnits, overBytes}) {
        TableEditorWindow oversized(sampleTable(1, 1, {big}));
        oversized.click(u"creator-table-editor-save"_s);
        EXPECT_TRUE(oversized.applied.empty()) << "the apply function never saw it";
        EXPECT_FALSE(oversized.window.closed());
        EXPECT_EQ(oversized.text(u"creator-table-editor-error"_s), kSaveFailed);
        // The full length is still in the field, so the failed save did not shorten the draft.
        EXPECT_EQ(oversized.cell(u"r0c0"_s)->text().size(), big.size());
    }
}

TEST(CreatorTableEditorDialog, UndoKeepsTheLastHundredStepsAndANewEditDropsTheRedoSteps)
{
    TableEditorWindow editor(sampleTable(1, 2));
    // One step more than the history holds: 101 typed characters leave 100 steps, and undoing them
    // all ends at one "x" rather than at an empty cell.
    editor.type(u"r0c0"_s, QString(101, u'x'));
    int undone = 0;
    // The limit of 150 ends the loop even if the undo button stays enabled, so a broken history
    // fails the count below instead of hanging the test.
    while (editor.enabled(u"creator-table-editor-undo"_s) && undone < 150) {
        editor.click(u"creator-table-editor-undo"_s);
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text(), u"x"_s) << "the oldest step was dropped";
    editor.press(u"creator-table-editor-redo"_s, 100);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text().size(), 101);
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-redo"_s));

    // Three undos take the text from 101 characters to 98. The edit that drops the redo steps is
    // made in the other cell, so the 98 must stay as it is.
    editor.press(u"creator-table-editor-undo"_s, 3);
    EXPECT_TRUE(editor.enabled(u"creator-table-editor-redo"_s));
    editor.type(u"r0c1"_s, u"y"_s);
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-redo"_s));
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text().size(), 98);
}

TEST(CreatorTableEditorDialog, InsertingSelectsTheNewCellBesideTheSelectedOne)
{
    TableEditorWindow editor(sampleTable(2, 3));
    editor.click(u"creator-table-editor-row-r1"_s);
    editor.click(u"creator-table-editor-column-c1"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 2 · sütun 2"_s);
    editor.type(u"r1c1"_s, u"x"_s);
    editor.click(u"creator-table-editor-add-row"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 3 · sütun 2"_s)
        << "the fields moving into the new rows took no selection with them";
    // The inserted row's ids are not known in advance, so the new cell is identified by the focus
    // it received. The name is kept to find the same field again after typing.
    const QString added = editor.dialog()->focusWidget()->objectName();
    QTest::keyClicks(editor.dialog()->focusWidget(), u"y"_s);
    EXPECT_EQ(editor.dialog()->findChild<TableCellTextController *>(added)->text(), u"y"_s);
    EXPECT_EQ(editor.cell(u"r1c1"_s)->text(), u"x"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 3 · sütun 2"_s)
        << "the new cell has the keyboard";
    // Takes back only the "y". The typed "x" and the added row stay in the history, and the column
    // added below becomes the third step.
    editor.press(u"creator-table-editor-undo"_s, 1);
    editor.click(u"creator-table-editor-row-r0"_s);
    editor.click(u"creator-table-editor-add-column"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 2"_s);
    const auto fields = editor.dialog()->findChildren<TableCellTextController *>();
    EXPECT_EQ(fields.size(), 3 * 4) << "one field per cell";
    editor.screenshot(u"creator-table-editor-dialog-grown"_s);

    // Undoes the added column, the added row and the "x", in that order, which brings the 3 × 4
    // table back to 2 × 3.
    editor.press(u"creator-table-editor-undo"_s, 3);
    EXPECT_EQ(editor.dialog()->findChildren<TableCellTextController *>().size(), 2 * 3)
        << "the fields of cells that left the draft are gone";
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 1"_s)
        << "undo back to a table without the selected cell selects the first cell";
}

TEST(CreatorTableEditorDialog, RemovingAsksOnlyWhenTheRowOrColumnHoldsSomethingAndKeepsTheLastOne)
{
    // The texts fill the cells row by row, so "dolu" lands in r1c1. The last row is empty and the
    // middle one is not, which gives one removal without a question and one with it.
    TableEditorWindow editor(sampleTable(3, 2, {u""_s, u""_s, u""_s, u"dolu"_s}));
    QTest::mouseClick(editor.cell(u"r2c1"_s)->viewport(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 3 · sütun 2"_s);
    editor.click(u"creator-table-editor-remove-row"_s);
    EXPECT_FALSE(editor.confirmation()) << "an empty row goes at once";
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 2 · sütun 2"_s)
        << "the new last row's cell in the same column";

    editor.click(u"creator-table-editor-remove-row"_s);
    ASSERT_TRUE(editor.confirmation());
    editor.screenshotWith(*editor.confirmation(), u"creator-table-editor-remove-confirmation"_s);
    EXPECT_EQ(editor.confirmation()->findChild<QLabel *>(u"creator-table-editor-remove-text"_s)->text(),
              u"Seçili satır içindeki metinler ve biçimler tablodan kaldırılacak. Bu işlem yalnızca düzenleme "
              u"taslağında yapılır."_s);
    EXPECT_EQ(editor.confirmation()->windowTitle(), u"Satır içeriği silinsin mi?"_s);
    for (const char *key : {"creator-table-editor-cancel", "creator-table-editor-save", "creator-table-editor-undo",
                            "creator-table-editor-add-row", "creator-table-editor-format-heading"})
        EXPECT_FALSE(editor.enabled(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(editor.cell(u"r0c0"_s)->isEnabled());
    // Called directly because the cancel button is disabled at this point; Escape in a QDialog
    // takes the same route.
    editor.dialog()->reject();
    EXPECT_FALSE(editor.window.closed()) << "the dialog stays while the question is open";
    editor.answerConfirmation(false);
    // Declining leaves two rows of two cells, so four fields remain.
    EXPECT_EQ(editor.dialog()->findChildren<TableCellTextController *>().size(), 4);
    EXPECT_TRUE(editor.enabled(u"creator-table-editor-cancel"_s));

    editor.click(u"creator-table-editor-remove-row"_s);
    editor.answerConfirmation(true);
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-remove-row"_s)) << "one row is left";
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 2"_s);

    // The only row left is r0, whose cells are both empty, so this column goes without a question.
    editor.click(u"creator-table-editor-remove-column"_s);
    EXPECT_FALSE(editor.confirmation());
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 1"_s)
        << "the new last column";
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-remove-column"_s));
    editor.click(u"creator-table-editor-save"_s);
    ASSERT_EQ(editor.applied.size(), 1u);
    // sampleTable numbers its ids from zero, so a 1 × 1 table carries the ids c0, r0 and r0c0 of
    // the cell that was kept.
    EXPECT_EQ(editor.applied.front(), sampleTable(1, 1)) << "three removals left the first cell";
}

TEST(CreatorTableEditorDialog, ACompositionBlocksEverythingButVazgecAndBecomesOneStep)
{
    TableEditorWindow editor(sampleTable(2, 2));
    editor.type(u"r0c0"_s, u"a"_s);
    // Only preedit text is sent, so the cell is in the middle of a composition with nothing
    // committed yet.
    editor.compose(u"r0c0"_s, u"s"_s);
    EXPECT_TRUE(editor.shows(u"creator-table-editor-composition-notice"_s));
    EXPECT_FALSE(editor.shows(u"creator-table-editor-pending-notice"_s));
    for (const char *key :
         {"creator-table-editor-undo", "creator-table-editor-add-row", "creator-table-editor-add-column",
          "creator-table-editor-remove-row", "creator-table-editor-remove-column", "creator-table-editor-header-row",
          "creator-table-editor-save", "creator-table-editor-format-heading", "creator-table-editor-format-list",
          "creator-table-editor-format-block-style"})
        EXPECT_FALSE(editor.enabled(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(editor.enabled(u"creator-table-editor-cancel"_s));
    editor.click(u"creator-table-editor-row-r1"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 1"_s)
        << "no selection change while composing";
    editor.screenshot(u"creator-table-editor-composing"_s);

    // The preedit changes once more before the commit. Neither change may leave a step of its own,
    // so the single undo below has to go from "aşe" straight to "a".
    editor.compose(u"r0c0"_s, u"şe"_s);
    editor.commitComposition(u"r0c0"_s, u"şe"_s);
    EXPECT_FALSE(editor.shows(u"creator-table-editor-composition-notice"_s));
    EXPECT_TRUE(editor.enabled(u"creator-table-editor-save"_s));
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text(), u"aşe"_s);
    editor.click(u"creator-table-editor-undo"_s);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->text(), u"a"_s) << "the whole composition was one step";
}

TEST(CreatorTableEditorDialog, TheHeaderRowIsOneStepAndDrawsTheFirstRowBold)
{
    TableEditorWindow editor(sampleTable(2, 1, {u"Başlık"_s, u"Değer"_s}));
    // Reads the weight from the first piece of text as drawn, which can differ from the field's
    // own font checked below. With no pieces it gives -1, which matches no expected weight.
    const auto weight = [&](const QString &cellId) {
        const QList<QTextLayout::FormatRange> pieces = editor.cell(cellId)->drawnPieces();
        return pieces.isEmpty() ? -1 : pieces.front().format.font().weight();
    };
    EXPECT_EQ(weight(u"r0c0"_s), QFont::Normal);
    editor.click(u"creator-table-editor-header-row"_s);
    EXPECT_EQ(weight(u"r0c0"_s), QFont::Bold);
    EXPECT_EQ(weight(u"r1c0"_s), QFont::Normal);
    EXPECT_EQ(editor.cell(u"r0c0"_s)->font().weight(), QFont::DemiBold) << "the hint is semibold";
    editor.screenshot(u"creator-table-editor-header-row"_s);
    editor.click(u"creator-table-editor-undo"_s);
    EXPECT_EQ(weight(u"r0c0"_s), QFont::Normal);
    // A single undo empties the history, so switching the header row on added exactly one step.
    EXPECT_FALSE(editor.enabled(u"creator-table-editor-undo"_s));
}

TEST(CreatorTableEditorDialog, ALowWindowOrLargeTextGivesTheScrollingLayout)
{
    // The expected height is the window height less 24, at most 760 and at least 120: 700 gives
    // 676, while 100 would give 76 and is raised to 120. Rows without a font size use 14. The last
    // two bracket the text limit: at 21 the scale is 1.5 and 16 px becomes exactly 24, which is
    // not yet compact, while 22 gives about 25.1.
    const struct {
        int windowHeight;
        bool compact;
        int dialogHeight;
        int fontPixelSize = 14;
    } cases[] = {
        {900, false, 760},
        {700, false, 676},
        {560, true, 536},
        {100, true, 120},
        {900, false, 760, 21},
        {900, true, 760, 22}, // 16 px of text drawn over 24 px
    };
    for (const auto &c : cases) {
        // The leading :: is needed because inside orvel a plain `testing` finds orvel::testing,
        // not GoogleTest's namespace.
        SCOPED_TRACE(::testing::PrintToString(c.windowHeight) + " " + ::testing::PrintToString(c.fontPixelSize));
        TableEditorWindow editor(sampleTable(2, 2), 1100, c.windowHeight, c.fontPixelSize);
        EXPECT_EQ(editor.dialog()->isCompact(), c.compact);
        EXPECT_EQ(editor.dialog()->height(), c.dialogHeight);
        EXPECT_EQ(editor.dialog()->findChild<QScrollArea *>(u"creator-table-editor-surface-scroll"_s) != nullptr,
                  c.compact);
        if (c.windowHeight == 560)
            editor.screenshot(u"creator-table-editor-compact"_s);
    }
}

TEST(CreatorTableEditorDialog, AWideTableScrollsSidewaysAndBuildsItsRowsAsTheyAreReached)
{
    TableEditorWindow editor(sampleTable(120, 6), 900, 760);
    auto *grid = editor.dialog()->findChild<QScrollArea *>(u"creator-table-editor-horizontal-scroll"_s);
    ASSERT_TRUE(grid);
    // A 64 px strip plus six columns of 224 px makes 1408 px, more than the 900 px window, so the
    // grid has to scroll sideways.
    EXPECT_EQ(grid->widget()->width(), 64 + 224 * 6);
    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
    const auto built = [&] { return editor.dialog()->findChildren<QWidget *>(QRegularExpression(u"^creator-table-editor-grid-row-"_s)).size(); };
    // Row widgets are built lazily, but the text fields are not: all 720 exist from the start, so
    // a cell can be found before its row is built.
    EXPECT_LT(built(), 120);
    EXPECT_EQ(editor.dialog()->findChildren<TableCellTextController *>().size(), 120 * 6);
    editor.type(u"r0c5"_s, u"son"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 1 · sütun 6"_s);
    editor.screenshot(u"creator-table-editor-wide"_s);
}

// Tab from a row's last cell used to stop on the next row's number button, and the word typed
// next was lost. Rows past the first lazily built batch are reached the same way.
TEST(CreatorTableEditorDialog, TabWalksTheCellsRowByRowAndLeavesTheGridForTheButtonsAfterIt)
{
    constexpr int kRows = 42;
    TableEditorWindow editor(sampleTable(kRows, 2));
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    const auto tab = [](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    };
    // Typing an empty string only clicks into the cell and puts the caret there; it is used to
    // choose where the Tab walk starts.
    editor.type(u"r0c1"_s, QString());
    tab(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), u"Cumartesi"_s);
    EXPECT_EQ(editor.cell(u"r1c0"_s)->text(), u"Cumartesi"_s);
    EXPECT_EQ(editor.text(u"creator-table-editor-selection"_s), u"Seçili: satır 2 · sütun 1"_s);

    // `index` counts cells row by row: 3 is r1c1 (3 / 2 = 1, 3 % 2 = 1) and 83 is r41c1, the last.
    // It starts at 3 because r1c0, cell 2, already has the focus. The assertion stops at the first
    // wrong cell, since each later step depends on it.
    for (int index = 3; index < kRows * 2; ++index) {
        tab(Qt::Key_Tab);
        ASSERT_EQ(focused(), u"creator-table-editor-cell-r%1c%2"_s.arg(index / 2).arg(index % 2));
    }
    tab(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"creator-table-editor-cancel"_s) << "the buttons come after the grid";
    tab(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"creator-table-editor-save"_s);
    tab(Qt::Key_Tab);
    EXPECT_FALSE(focused().startsWith(u"creator-table-editor-cell-"_s)) << "after the buttons the dialog starts over";
    // Focus is one stop past the save button, so three steps back pass save and cancel and reach
    // the last cell.
    tab(Qt::Key_Backtab);
    tab(Qt::Key_Backtab);
    tab(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"creator-table-editor-cell-r%1c1"_s.arg(kRows - 1));
    tab(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"creator-table-editor-cell-r%1c0"_s.arg(kRows - 1));

    editor.type(u"r1c0"_s, QString());
    tab(Qt::Key_Backtab);
    EXPECT_EQ(focused(), u"creator-table-editor-cell-r0c1"_s);
    tab(Qt::Key_Backtab);
    // The first of these two steps goes from r0c1 to r0c0, the second leaves the grid. The widget
    // reached is not named, only required to lie outside the grid's scroll area.
    tab(Qt::Key_Backtab);
    QWidget *before = QApplication::focusWidget();
    ASSERT_TRUE(before);
    EXPECT_FALSE(editor.dialog()->findChild<QScrollArea *>(u"creator-table-editor-horizontal-scroll"_s)->isAncestorOf(before))
        << "Shift+Tab from the first cell leaves the grid: " << before->objectName().toStdString();
    tab(Qt::Key_Tab);
    EXPECT_EQ(focused(), u"creator-table-editor-cell-r0c0"_s) << "and Tab comes back to it";
}

} // namespace
} // namespace orvel
