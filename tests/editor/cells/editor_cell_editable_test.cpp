/*
 * Real Qt key, mouse and input method events are sent to a shown table cell editor, and the tests
 * check what it hands to its owner. The cell reports each edit through onChanged, and the fixture
 * stores that value in the shared notifier, from which the cell edits on. Undo, redo and moving
 * between cells go out as callbacks instead and are kept as words in calls. The cell needs an
 * active window and keyboard focus first, which the fixture's constructor arranges.
 */
#include "editor/cells/editor_cell_editable.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_cell_text_style.h"
#include "table_view_test_support.h"

#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::table_view_test;

namespace {

// A cell editor whose owner takes every value it is handed, as an accepting table view does.
struct EditableCellFixture {
    // Given to the cell so that a lease taken on this document can stop the cell's input.
    EditorDocumentController document;
    ClipboardHost clipboard;
    ShownMessages shown;
    std::shared_ptr<EditorCellValueNotifier> value = std::make_shared<EditorCellValueNotifier>();
    // The source of each accepted edit, in order.
    QList<EditorCellInputKind> kinds;
    QStringList calls; // "undo", "redo", "next", "previous"
    std::unique_ptr<EditorCellEditable> cell;

    explicit EditableCellFixture(const QString &text)
    {
        // The value is filled before the cell is built from it, with the caret after the last
        // character, so typing appends.
        value->setValue({.text = text, .selection = EditorTextSelection::collapsed(static_cast<int>(text.size()))});
        cell = std::make_unique<EditorCellEditable>(EditorCellEditableConfiguration{
            .controller = value,
            .span = editorCellTextSpan(text, {}, defaultEditorTextStyle()),
            .style = defaultEditorTextStyle(),
            .documentController = &document,
            .onChanged =
                [this](const EditorEditingValue &next, EditorCellInputKind kind) {
                    // Storing the value is the owner's part. Without it the typed text would not
                    // reach the notifier that the tests read.
                    kinds.append(kind);
                    value->setValue(next);
                },
            .onUndo = [this] { calls.append(u"undo"_s); },
            .onRedo = [this] { calls.append(u"redo"_s); },
            .onNavigate = [this](bool backward) { calls.append(backward ? u"previous"_s : u"next"_s); },
            .clipboard = &clipboard.clipboard,
            .showMessage = shown.sink()});
        // The pointer tests rely on this width: x = 190 is inside the cell but past the end of a
        // short text.
        cell->resize(200, 40);
        cell->show();
        cell->activateWindow();
        // Key focus depends on an active window, so this wait comes before the keyboard is
        // requested.
        EXPECT_TRUE(QTest::qWaitForWindowActive(cell.get()));
        cell->requestKeyboard();
    }

    const QString &text() const { return value->value().text; }
    // The text is kept and the selection replaced directly in the notifier, so no edit is added to
    // kinds.
    void select(int base, int extent) { value->setValue({.text = text(), .selection = {base, extent}}); }
    void compose(const QString &preedit)
    {
        // A preedit string without a commit leaves the composition open until a later event
        // commits it.
        QInputMethodEvent event(preedit, {});
        QCoreApplication::sendEvent(cell.get(), &event);
    }
};

} // namespace

TEST(EditorCellEditable, TypesThroughTheOwnerAndKeepsTheKeysItOwns)
{
    EditableCellFixture f(u"ab"_s);
    QTest::keyClicks(f.cell.get(), u"c"_s);
    EXPECT_EQ(f.text(), u"abc"_s);
    // The selection now runs from 3 back to 2 and covers "c", so the Shift+Return that follows
    // replaces that letter with the line feed.
    QTest::keyClick(f.cell.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(f.value->value().selection.baseOffset, 3);
    EXPECT_EQ(f.value->value().selection.extentOffset, 2);
    QTest::keyClick(f.cell.get(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.text(), u"ab\n"_s);
    // Typing, moving the selection and Shift+Return each report their own kind, which lets the
    // owner treat them differently.
    EXPECT_EQ(f.kinds, (QList{EditorCellInputKind::platform, EditorCellInputKind::keyboard,
                              EditorCellInputKind::softNewline}));

    // None of these five keys edits the text; each one must arrive as exactly one callback. Redo
    // is reached by two different shortcuts.
    QTest::keyClick(f.cell.get(), Qt::Key_Tab);
    QTest::keyClick(f.cell.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(f.cell.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f.cell.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(f.cell.get(), Qt::Key_Y, Qt::MetaModifier);
    EXPECT_EQ(f.calls, (QStringList{u"next"_s, u"previous"_s, u"undo"_s, u"redo"_s, u"redo"_s}));
    EXPECT_TRUE(f.cell->hasFocus()) << "Tab stays in the cell for the owner to move";
}

TEST(EditorCellEditable, LeavesUndoAndTabToTheInputMethodWhileComposing)
{
    EditableCellFixture f(u"a"_s);
    f.compose(u"ş"_s);
    // The preedit is already part of the value's text while it is being composed, marked by the
    // composing range.
    ASSERT_EQ(f.text(), u"aş"_s);
    ASSERT_TRUE(f.value->value().isComposing());
    // An undo or a move to another cell at this point would cut into the unfinished text, so
    // neither callback may run.
    QTest::keyClick(f.cell.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f.cell.get(), Qt::Key_Tab);
    EXPECT_TRUE(f.calls.isEmpty());

    // The commit takes the place of the preedit. The text stays "aş" and does not become "aşş",
    // and the composing range is cleared.
    QInputMethodEvent commit;
    commit.setCommitString(u"ş"_s);
    QCoreApplication::sendEvent(f.cell.get(), &commit);
    EXPECT_EQ(f.text(), u"aş"_s);
    EXPECT_FALSE(f.value->value().isComposing());
}

TEST(EditorCellEditable, SwallowsEveryKeyWhileTheDocumentHoldsALease)
{
    EditableCellFixture f(u"a"_s);
    // Input stays suspended for as long as this lease is held, so it is kept in a variable until
    // its release below.
    auto lease = f.document.suspendInput();
    QTest::keyClicks(f.cell.get(), u"bc"_s);
    // Tab is tried as well as letters, since it would reach the owner through a callback and not
    // through the text.
    QTest::keyClick(f.cell.get(), Qt::Key_Tab);
    EXPECT_EQ(f.text(), u"a"_s);
    EXPECT_TRUE(f.calls.isEmpty());

    // The lease goes first, then the cell is told to resume. Dropping the focus and asking for it
    // again opens a new input connection for the typing that follows.
    lease->release();
    f.cell->resumeInput();
    f.cell->clearFocus();
    f.cell->requestKeyboard();
    QTest::keyClicks(f.cell.get(), u"b"_s);
    EXPECT_EQ(f.text(), u"ab"_s) << "a new opening of the connection edits again";
}

TEST(EditorCellEditable, CopiesCutsAndPastesPlainText)
{
    EditableCellFixture f(u"bir iki"_s);
    f.select(0, 3);
    QTest::keyClick(f.cell.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.clipboard.native.storedText, u"bir"_s);
    EXPECT_EQ(f.text(), u"bir iki"_s);

    // The range from 3 to 7 takes the leading blank with it, so " iki" goes to the clipboard and
    // "bir" stays without a trailing space.
    f.select(3, 7);
    QTest::keyClick(f.cell.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.clipboard.native.storedText, u" iki"_s);
    EXPECT_EQ(f.text(), u"bir"_s);

    // Pasted list lines become cell list lines only where a line starts.
    f.clipboard.clipboard.write({.text = u"- a\n- b"_s});
    // The caret at 2 stands right after the feed, at the start of a line, so both dashes become
    // bullets.
    f.value->setValue({.text = u"x\n"_s, .selection = EditorTextSelection::collapsed(2)});
    QTest::keyClick(f.cell.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.text(), u"x\n• a\n• b"_s);
    // Here the caret follows "x" on the same line, so the same clipboard text goes in with its
    // dashes unchanged.
    f.value->setValue({.text = u"x"_s, .selection = EditorTextSelection::collapsed(1)});
    QTest::keyClick(f.cell.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.text(), u"x- a\n- b"_s);
    EXPECT_TRUE(f.shown.messages.isEmpty());
}

// A write can be refused, by answering false, or fail outright. Neither may lose text, so a cut
// removes its range only after the write has succeeded.
TEST(EditorCellEditable, TellsWhenTheClipboardFailsAndKeepsTheText)
{
    struct Case {
        const char *name;
        bool answer;
        bool fail;
        bool cut;
        QString message;
    };
    // The message depends on how the write ended and on the command: a refusal is told for a cut,
    // whose text would be at stake, but not for a copy. A failure is told for both.
    const Case cases[] = {
        {"a refused cut keeps the text, as the editor view says", false, false, true,
         u"Pano yazılamadı; kaynak metin korunuyor."_s},
        {"a failing cut", false, true, true, u"Pano işlemi tamamlanamadı."_s},
        {"a failing copy", true, true, false, u"Pano işlemi tamamlanamadı."_s},
        {"a refused copy says nothing", false, false, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditableCellFixture f(u"metin"_s);
        f.clipboard.answerWrites(c.answer, c.fail);
        f.select(0, 5);
        f.cell->copy(c.cut);
        EXPECT_EQ(f.text(), u"metin"_s);
        EXPECT_EQ(f.shown.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST(EditorCellEditable, SelectsWithThePointerAndOffersTheToolbar)
{
    EditableCellFixture f(u"bir iki"_s);
    f.select(0, 0);
    // The click lands to the right of the text, so the caret goes to its end, offset 7.
    QTest::mouseClick(f.cell.get(), Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
    EXPECT_EQ(f.value->value().selection.extentOffset, 7);
    // Shift keeps the base at 7 and moves the extent to 0, which gives a backward selection.
    QTest::mouseClick(f.cell.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 10));
    EXPECT_EQ(f.value->value().selection, (EditorTextSelection{7, 0, EditorTextAffinity::downstream, true}));

    // The caret is put away from the click point, so a right click that moved it would be seen.
    f.select(2, 2);
    QTest::mouseClick(f.cell.get(), Qt::RightButton, Qt::NoModifier, QPoint(190, 10));
    EXPECT_EQ(f.value->value().selection.extentOffset, 2) << "a right click does not move the caret";
    ASSERT_NE(f.cell->selectionOverlay().toolbar(), nullptr);
    QStringList keys;
    // The toolbar's children may include objects that are not widgets, so the type is checked
    // before the cast. Hidden buttons are skipped: with just a caret there is no range to copy or
    // cut, and paste and select all remain.
    for (const QObject *child : f.cell->selectionOverlay().toolbar()->children())
        if (child->isWidgetType() && static_cast<const QWidget *>(child)->isVisible())
            keys.append(child->objectName());
    EXPECT_EQ(keys, (QStringList{u"editor-cell-selection-paste"_s, u"editor-cell-selection-selectAll"_s}));
}
