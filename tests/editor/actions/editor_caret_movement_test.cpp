/*
 * Checks where navigation keys put the caret or selection, and when they must leave it alone. Each
 * test sets a selection by base and extent, presses keys through the fixture and compares the
 * offsets that result. Offsets count UTF-16 units over the rows joined by one newline. Wrapped
 * rows and vertical moves also depend on the layout supplied by the host, and vertical moves carry
 * a remembered x position from one key press to the next.
 */
#include "editor/actions/scripted_action_host.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::actions_test;

namespace {

// Reduces a selection to the fields the cases compare. The directional flag defaults to false, so
// a case with only two numbers also demands a selection that is not directional; the Shift moves
// spell out true.
struct Selected {
    int base;
    int extent;
    bool directional = false;

    bool operator==(const Selected &other) const = default;
};

Selected selectedOf(const EditorTextSelection &selection)
{
    return {selection.baseOffset, selection.extentOffset, selection.isDirectional};
}

} // namespace

TEST(EditorCaretMovement, HorizontalMovesStepClustersWordsAndRows)
{
    struct Case {
        const char *name;
        QStringList titles;
        Selected from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Selected to;
    };
    const QStringList two{u"ab cd"_s, u"ef"_s}; // "ab cd\nef": rows at 0 and 6
    // A selection may run backwards: {4, 1} collapses to 4 on Right because 4 is its greater
    // offset, while Shift+Right moves only the extent, from 1 to 2. Word moves do not cross a
    // whole row: from 7, Ctrl+Left stops at 5, the end of the row before, not at the start of its
    // last word. The emoji and the accented e take two units each, hence the steps between 1 and
    // 3.
    const Case cases[] = {
        {"Right moves one character", two, {0, 0}, Qt::Key_Right, {}, {1, 1}},
        {"Right on a selection collapses to its end", two, {4, 1}, Qt::Key_Right, {}, {4, 4}},
        {"Left on a selection collapses to its start", two, {1, 4}, Qt::Key_Left, {}, {1, 1}},
        {"Shift+Right moves the extent and keeps the base", two, {4, 1}, Qt::Key_Right, kShift, {4, 2, true}},
        {"Shift+Left moves the extent one back", two, {4, 1}, Qt::Key_Left, kShift, {4, 0, true}},
        {"Right at a row's end enters the next row", two, {5, 5}, Qt::Key_Right, {}, {6, 6}},
        {"Left at a row's start enters the previous row", two, {6, 6}, Qt::Key_Left, {}, {5, 5}},
        {"Ctrl+Right passes a word and its blank", two, {0, 0}, Qt::Key_Right, kCtrl, {3, 3}},
        {"Ctrl+Right in a row's last word goes to the next row", two, {4, 4}, Qt::Key_Right, kCtrl, {6, 6}},
        {"Ctrl+Right at a row's end goes to the next row", two, {5, 5}, Qt::Key_Right, kCtrl, {6, 6}},
        {"Ctrl+Right in the last row stops at its end", two, {7, 7}, Qt::Key_Right, kCtrl, {8, 8}},
        {"Ctrl+Left in a row's first word goes to the previous row's end", two, {7, 7}, Qt::Key_Left, kCtrl, {5, 5}},
        {"Ctrl+Left in the first row's first word goes to 0", two, {1, 1}, Qt::Key_Left, kCtrl, {0, 0}},
        {"Ctrl+Shift+Left extends by a word", two, {5, 5}, Qt::Key_Left, kCtrl | kShift, {5, 3, true}},
        {"Right passes a surrogate pair whole", {u"a😀b"_s}, {1, 1}, Qt::Key_Right, {}, {3, 3}},
        {"Left passes a surrogate pair whole", {u"a😀b"_s}, {3, 3}, Qt::Key_Left, {}, {1, 1}},
        {"Right passes a combining sequence whole", {u"ae\u0301b"_s}, {1, 1}, Qt::Key_Right, {}, {3, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture f(c.titles);
        f.select(c.from.base, c.from.extent);
        EXPECT_TRUE(f.press(c.key, c.modifiers));
        EXPECT_EQ(selectedOf(f.selection()), c.to);
    }
}

TEST(EditorCaretMovement, HomeAndEndTakeTheWholeWrappedRow)
{
    const QString title = u"bir iki üç dört beş altı yedi sekiz dokuz on"_s;
    ActionsFixture f({u"başlık"_s, title});
    f.host.layoutWidth = 120;
    // The first title has 6 characters and a newline follows it, so this is 7.
    const int start = f.controller->lineStarts()[1];
    // Without at least three visual lines, Home and End could stop at a line's edge and still look
    // right, so the test ends here if the row did not wrap enough.
    ASSERT_GT(f.host.layout().layoutRow(1).painter->lineMetrics().size(), 2);
    f.select(start + 20, start + 20);

    f.press(Qt::Key_End);
    EXPECT_EQ(selectedOf(f.selection()), (Selected{start + int(title.size()), start + int(title.size())}));
    // The caret is at the row's end after End, so that offset becomes the base and the extent goes
    // to the row's start.
    f.press(Qt::Key_Home, kShift);
    EXPECT_EQ(selectedOf(f.selection()), (Selected{start + int(title.size()), start, true}));
    // The wrapped row is the last one, so the end of the text is also its end.
    f.press(Qt::Key_End, kCtrl);
    EXPECT_EQ(f.selection().extentOffset, f.controller->value().text.size());
}

TEST(EditorCaretMovement, VerticalMovesKeepTheirColumnUntilAHorizontalMove)
{
    // "abcdefgh" / "ab" / "abcdefgh": rows at 0, 9 and 12.
    ActionsFixture f({u"abcdefgh"_s, u"ab"_s, u"abcdefgh"_s});
    f.select(6, 6);
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.selection().extentOffset, 11); // the short row's end
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.selection().extentOffset, 18); // back at column 6
    f.press(Qt::Key_Up);
    f.press(Qt::Key_Up);
    // Coming back through the short row lands on 6, not 2, so the remembered column outlived the
    // stop at offset 11.
    EXPECT_EQ(f.selection().extentOffset, 6);

    f.press(Qt::Key_Down);
    f.press(Qt::Key_Left); // now at column 1 of the short row
    // A horizontal move drops the remembered position; otherwise the next Down would aim for
    // column 6 again.
    EXPECT_FALSE(f.actions.caret().verticalCaretX().has_value());
    f.press(Qt::Key_Down, kShift);
    // The new column is 1, so the extent goes to 12 + 1 = 13 while the base stays at 10.
    EXPECT_EQ(selectedOf(f.selection()), (Selected{10, 13, true}));
}

TEST(EditorCaretMovement, NothingMovesWhileComposingOrSuspended)
{
    ActionsFixture f({u"abc"_s, u"def"_s});
    f.select(1, 1);
    f.host.composing = true;
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down}) {
        EXPECT_TRUE(f.press(key)) << key; // consumed all the same
        EXPECT_EQ(f.selection(), EditorTextSelection::collapsed(1)) << key;
    }
    f.host.composing = false;
    // Composing is switched off first, so that suspension alone has to hold back the next two
    // keys.
    f.host.suspended = true;
    f.press(Qt::Key_A, kCtrl);
    f.press(Qt::Key_Right);
    EXPECT_EQ(f.selection(), EditorTextSelection::collapsed(1));
    // Counts over both halves of the test: neither composing nor suspension may cause a geometry
    // sync.
    EXPECT_EQ(f.host.geometrySyncs, 0);
}

TEST(EditorCaretMovement, SelectAllSelectsTheWholeTextOnce)
{
    ActionsFixture f({u"abc"_s, u"de"_s});
    f.press(Qt::Key_A, kCtrl);
    // "abc" and "de" with the newline between them make 6 units.
    EXPECT_EQ(selectedOf(f.selection()), (Selected{0, 6}));
    EXPECT_EQ(f.host.geometrySyncs, 1);
    EXPECT_EQ(f.host.caretReveals, QList<bool>{true});

    // An empty document already has the caret at 0: nothing to select, sync or reveal.
    ActionsFixture empty(QStringList{QString()});
    empty.press(Qt::Key_A, kCtrl);
    EXPECT_EQ(empty.selection(), EditorTextSelection::collapsed(0));
    EXPECT_EQ(empty.host.geometrySyncs, 0);
    EXPECT_TRUE(empty.host.caretReveals.isEmpty());
}
