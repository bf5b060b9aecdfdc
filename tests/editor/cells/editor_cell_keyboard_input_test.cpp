/*
 * Tables of cases check the functions that turn a key, its modifiers and a cell's value into a new
 * value. They work on plain values and need no widget; a text layout is passed in where lines on
 * screen matter. An empty result means the key is left to someone else, while a key that is
 * handled but has nothing to do still gives a result. The later tests cover the parts around it:
 * snapping a selection to whole clusters, turning platform selectors into keys and checking a
 * value before it is used.
 */
#include "domain/document/document_text_format.h"
#include "editor/cells/editor_cell_keyboard_input.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_cell_text_style.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The composing range is left empty, since a composition would make the keyboard function refuse
// the key.
EditorEditingValue caretIn(const QString &text, int offset,
                           EditorTextAffinity affinity = EditorTextAffinity::downstream)
{
    return {text, EditorTextSelection::collapsed(offset, affinity), EditorTextRange::empty()};
}

std::unique_ptr<EditorCellTextLayout> cellTextLayout(const QString &text, double width = 204)
{
    // One style serves both the layout and its span, so measured positions agree with the text
    // that is laid out.
    const EditorTextStyle style = editorCellTextStyle(defaultEditorTextStyle(), DocumentTextFormat(), false);
    return std::make_unique<EditorCellTextLayout>(EditorCellTextLayout::Arguments{
        .hangingListPrefixes = true,
        .style = style,
        .text = text,
        .textSpan = editorCellTextSpan(text, DocumentTextFormat(), style),
        .width = width});
}

// The flags follow the argument order of applyEditorCellKeyboardInput: shift, primary, alt.
// Primary stands for the Ctrl cases in the table.
struct KeyCase {
    const char *name;
    QString text;
    EditorTextSelection selection;
    Qt::Key key;
    bool shift = false;
    bool primary = false;
    bool alt = false;
    QString resultText;
    EditorTextSelection result;
};

TEST(EditorCellKeyboardInput, MovesAndDeletesByGraphemeAndByWord)
{
    // The thumb and its skin tone take two UTF-16 units each, so the cluster covers 0 to 4 and "x"
    // is at 4.
    const QString thumbs = u"👍🏽x"_s; // one cluster of four code units, then x
    const auto caret = [](int offset, EditorTextAffinity affinity = EditorTextAffinity::downstream) {
        return EditorTextSelection::collapsed(offset, affinity);
    };
    // Moving left, going to a line's end and deleting leave the caret upstream in these cases,
    // while moving right, Home and Enter leave it downstream. Both the offset and this side are
    // compared.
    const auto up = EditorTextAffinity::upstream;
    // In "foo   bar" the word ends at 3 and the next one starts at 6, so a word step to the right
    // crosses the blanks and lands on 6, and a step left from 9 lands there too. A comma ends a
    // word, but an apostrophe or a hyphen inside one does not: "well-known " is crossed in one
    // step to 11. With a range selected, an arrow without Shift just goes to the edge on its side,
    // even with Ctrl held.
    const KeyCase cases[] = {
        {"ctrl right over the blanks", u"foo   bar"_s, caret(0), Qt::Key_Right, false, true, false, u"foo   bar"_s, caret(6)},
        {"alt right", u"foo   bar"_s, caret(0), Qt::Key_Right, false, false, true, u"foo   bar"_s, caret(6)},
        {"ctrl left from the end", u"foo   bar"_s, caret(9), Qt::Key_Left, false, true, false, u"foo   bar"_s, caret(6, up)},
        {"ctrl left from a word start", u"foo   bar"_s, caret(6), Qt::Key_Left, false, true, false, u"foo   bar"_s, caret(0, up)},
        {"ctrl right stops before a comma", u"x, y"_s, caret(0), Qt::Key_Right, false, true, false, u"x, y"_s, caret(1)},
        {"ctrl right past the comma", u"x, y"_s, caret(1), Qt::Key_Right, false, true, false, u"x, y"_s, caret(3)},
        {"ctrl backspace after it's fine", u"it’s fine"_s, caret(9), Qt::Key_Backspace, false, true, false, u"it’s "_s, caret(5, up)},
        {"ctrl backspace joins it's", u"it’s "_s, caret(5), Qt::Key_Backspace, false, true, false, u""_s, caret(0, up)},
        {"well-known is one word", u"well-known x"_s, caret(0), Qt::Key_Right, false, true, false, u"well-known x"_s, caret(11)},
        {"right over a whole cluster", thumbs, caret(0), Qt::Key_Right, false, false, false, thumbs, caret(4)},
        {"backspace removes the cluster", thumbs, caret(4), Qt::Key_Backspace, false, false, false, u"x"_s, caret(0, up)},
        {"caret inside a cluster snaps first", thumbs, caret(1), Qt::Key_Right, false, false, false, thumbs, caret(4)},
        {"backspace at the start", u"ab"_s, caret(0), Qt::Key_Backspace, false, false, false, u"ab"_s, caret(0, up)},
        {"delete at the end", u"ab"_s, caret(2), Qt::Key_Delete, false, false, false, u"ab"_s, caret(2, up)},
        {"ctrl delete", u"foo bar"_s, caret(0), Qt::Key_Delete, false, true, false, u"bar"_s, caret(0, up)},
        {"shift right extends", u"abc"_s, caret(1), Qt::Key_Right, true, false, false, u"abc"_s, {1, 2, EditorTextAffinity::downstream, true}},
        {"right collapses a range at its end", u"abcd"_s, {1, 3}, Qt::Key_Right, false, true, false, u"abcd"_s, caret(3)},
        {"left collapses a range at its start", u"abcd"_s, {3, 1}, Qt::Key_Left, false, false, false, u"abcd"_s, caret(1, up)},
        {"enter replaces a range", u"abcd"_s, {1, 3}, Qt::Key_Return, false, false, false, u"a\nd"_s, caret(2)},
        {"ctrl end", u"ab\ncd"_s, caret(0), Qt::Key_End, false, true, false, u"ab\ncd"_s, caret(5, up)},
        {"end stops before the feed", u"ab\ncd"_s, caret(0), Qt::Key_End, false, false, false, u"ab\ncd"_s, caret(2, up)},
        {"end stops before cr lf", u"ab\r\ncd"_s, caret(0), Qt::Key_End, false, false, false, u"ab\r\ncd"_s, caret(2, up)},
        {"home after a feed", u"ab\ncd"_s, caret(4), Qt::Key_Home, false, false, false, u"ab\ncd"_s, caret(3)},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs with and without a layout and must end the same. These texts have no
        // wrapped lines, so Home and End give the same offsets either way.
        for (const bool withLayout : {false, true}) {
            SCOPED_TRACE(withLayout);
            const QString text = c.text;
            std::unique_ptr<EditorCellTextLayout> layout;
            // Text with a carriage return is tested without a layout in both rounds.
            if (withLayout && !text.contains(u'\r'))
                layout = cellTextLayout(text);
            // An x of 12 is passed in on purpose, as if Up or Down had come just before, to show
            // that these keys drop it.
            const std::optional<EditorCellKeyboardResult> result = applyEditorCellKeyboardInput(
                {text, c.selection, EditorTextRange::empty()}, c.key, c.shift, c.primary, c.alt, layout.get(), 12.0);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->value.text, c.resultText);
            EXPECT_EQ(result->value.selection, c.result);
            EXPECT_EQ(result->value.composing, EditorTextRange::empty());
            EXPECT_FALSE(result->preferredX) << "only Up and Down keep an x";
            EXPECT_FALSE(result->softNewline);
        }
    }
}

// Each case must give no result at all, so that the caller can pass the key on.
TEST(EditorCellKeyboardInput, LeavesKeysItDoesNotOwnAndEveryKeyDuringAComposition)
{
    const EditorEditingValue plain = caretIn(u"ab"_s, 1);
    EditorEditingValue composing = plain;
    // The same text and caret are used with a composing range, so the composition alone makes the
    // difference for Backspace and Left.
    composing.composing = {0, 2};
    const auto layout = cellTextLayout(plain.text);
    struct Case {
        const char *name;
        EditorEditingValue value;
        Qt::Key key;
        bool primary;
        bool alt;
        const EditorCellTextLayout *layout;
    };
    // Modifiers can take a key away too: Enter, Home and Down are handled when plain but not with
    // the modifiers shown here. Up depends on the layout to find the line above, so it is refused
    // without one.
    const Case cases[] = {
        {"composing backspace", composing, Qt::Key_Backspace, false, false, layout.get()},
        {"composing left", composing, Qt::Key_Left, false, false, layout.get()},
        {"tab", plain, Qt::Key_Tab, false, false, layout.get()},
        {"ctrl enter", plain, Qt::Key_Return, true, false, layout.get()},
        {"alt enter", plain, Qt::Key_Enter, false, true, layout.get()},
        {"alt home", plain, Qt::Key_Home, false, true, layout.get()},
        {"up without a layout", plain, Qt::Key_Up, false, false, nullptr},
        {"ctrl down", plain, Qt::Key_Down, true, false, layout.get()},
        {"a letter", plain, Qt::Key_A, false, false, layout.get()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(applyEditorCellKeyboardInput(c.value, c.key, false, c.primary, c.alt, c.layout, std::nullopt));
    }
}

// The feed goes in just like with a plain Enter, "ab" becoming "a\nb" with the caret at 2. The
// flag is the difference, and through it the caller can report the edit as a soft newline.
TEST(EditorCellKeyboardInput, ShiftEnterIsASoftNewline)
{
    const auto result = applyEditorCellKeyboardInput(caretIn(u"ab"_s, 1), Qt::Key_Return, true, false, false,
                                                     nullptr, std::nullopt);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value.text, u"a\nb"_s);
    EXPECT_EQ(result->value.selection, EditorTextSelection::collapsed(2));
    EXPECT_TRUE(result->softNewline);
}

TEST(EditorCellKeyboardInput, UpAndDownKeepTheirXAndStayOnTheOuterLines)
{
    // The lines cover 0 to 6, 7 to 9 and 10 to 16, so the middle one is too short to hold the
    // fifth column.
    const QString text = u"abcdef\nab\nabcdef"_s;
    const auto layout = cellTextLayout(text);
    const auto press = [&](int offset, Qt::Key key, std::optional<double> x) {
        return applyEditorCellKeyboardInput(caretIn(text, offset), key, false, false, false, layout.get(), x);
    };
    // The x of offset 5 is measured from the same layout that the key presses use, so the test
    // does not depend on the font.
    const double x5 = layout->getOffsetForCaret({5}).x();
    // With no x given, the caret's own position is taken and handed back as the one to keep.
    const auto down = press(5, Qt::Key_Down, std::nullopt);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->value.selection.extentOffset, 9) << "the short line's end";
    EXPECT_EQ(down->preferredX, x5);
    // The x from the first press is passed back in. From 9 the caret reaches 10 + 5 = 15; measured
    // anew from the short line it would have stopped near 12.
    const auto downAgain = press(9, Qt::Key_Down, down->preferredX);
    EXPECT_EQ(downAgain->value.selection.extentOffset, 15) << "the kept x, not the short line's";
    EXPECT_EQ(downAgain->preferredX, x5);
    // There is no line above, so the caret stays on the first line but still goes to the given x,
    // from 5 to 2.
    const auto upOnFirst = press(5, Qt::Key_Up, layout->getOffsetForCaret({2}).x());
    EXPECT_EQ(upOnFirst->value.selection.extentOffset, 2);
    // On the last line with no x to keep, Down leaves the caret at 12.
    const auto downOnLast = press(12, Qt::Key_Down, std::nullopt);
    EXPECT_EQ(downOnLast->value.selection.extentOffset, 12);
}

// A command must not split a cluster. A range grows outward to cover each cluster it touches and
// keeps its direction, while a caret has no extent to grow and moves to one edge.
TEST(EditorCellCommandSelection, WidensRangesAndSnapsCarets)
{
    const QString text = u"a👍🏽b"_s; // the cluster spans 1..5
    // With the cluster from 1 to 5, a caret at 2 is nearer to 1 and one at 4 is nearer to 5. At 3
    // both edges are equally far, so the affinity decides: downstream goes to 5 and upstream to 1.
    // A selection of -1 and -1 becomes a caret at the end of the text, 6.
    const std::pair<EditorTextSelection, EditorTextSelection> cases[] = {
        {{2, 3}, {1, 5}},
        {{3, 2}, {5, 1}},
        {EditorTextSelection::collapsed(2), EditorTextSelection::collapsed(1)},
        {EditorTextSelection::collapsed(4), EditorTextSelection::collapsed(5)},
        {EditorTextSelection::collapsed(3), EditorTextSelection::collapsed(5)},
        {EditorTextSelection::collapsed(3, EditorTextAffinity::upstream),
         EditorTextSelection::collapsed(1, EditorTextAffinity::upstream)},
        {{-1, -1}, EditorTextSelection::collapsed(6)},
    };
    for (const auto &[selection, expected] : cases) {
        SCOPED_TRACE(std::to_string(selection.baseOffset) + ".." + std::to_string(selection.extentOffset));
        EXPECT_EQ(editorCellCommandSelection(text, selection), expected);
    }
}

// These are the command names macOS sends for text editing keys. Each is turned into the key and
// modifiers that would do the same, so both ways in can share one set of rules.
TEST(EditorCellKeyForSelector, MapsSelectorsToKeysAndModifiers)
{
    // The flags are again shift, primary and alt. Selectors that modify the selection set shift,
    // word moves set alt and document moves set primary. insertBacktab: becomes Tab with shift,
    // not a key of its own. A selector without a match gives no value.
    const std::pair<const char16_t *, std::optional<EditorCellSelectorKey>> cases[] = {
        {u"moveWordRightAndModifySelection:", EditorCellSelectorKey{Qt::Key_Right, true, false, true}},
        {u"moveToEndOfDocument:", EditorCellSelectorKey{Qt::Key_End, false, true, false}},
        {u"insertLineBreak:", EditorCellSelectorKey{Qt::Key_Return, true, false, false}},
        {u"insertBacktab:", EditorCellSelectorKey{Qt::Key_Tab, true, false, false}},
        {u"deleteWordBackward:", EditorCellSelectorKey{Qt::Key_Backspace, false, false, true}},
        {u"moveToBeginningOfParagraph:", EditorCellSelectorKey{Qt::Key_Home, false, false, false}},
        {u"moveUpAndModifySelection:", EditorCellSelectorKey{Qt::Key_Up, true, false, false}},
        {u"moveParagraphForwardAndModifySelection:", std::nullopt},
        {u"copy:", std::nullopt},
    };
    for (const auto &[selector, expected] : cases) {
        SCOPED_TRACE(QString::fromUtf16(selector).toStdString());
        EXPECT_EQ(editorCellKeyForSelector(QString::fromUtf16(selector)), expected);
    }
}

// The selection must be set and lie within the text, ends included, so 2 is allowed in "ab" and 3
// is not. The composing range may be missing.
TEST(IsValidEditorCellValue, NeedsTheSelectionInsideTheTextAndAnEmptyOrInsideComposingRange)
{
    // A composing range of -1 and -1 passes as empty, but -1 paired with 1 does not, and neither
    // does an end of 3. A range given from 2 to 0 is accepted.
    const std::pair<EditorEditingValue, bool> cases[] = {
        {{u"ab"_s, {0, 2}, {-1, -1}}, true},
        {{u"ab"_s, {0, 3}, {-1, -1}}, false},
        {{u"ab"_s, {-1, 1}, {-1, -1}}, false},
        {{u"ab"_s, {1, 1}, {0, 2}}, true},
        {{u"ab"_s, {1, 1}, {2, 0}}, true},
        {{u"ab"_s, {1, 1}, {0, 3}}, false},
        {{u"ab"_s, {1, 1}, {-1, 1}}, false},
    };
    for (const auto &[value, valid] : cases) {
        SCOPED_TRACE(std::to_string(value.selection.extentOffset) + "/" + std::to_string(value.composing.end));
        EXPECT_EQ(isValidEditorCellValue(value), valid);
    }
}

} // namespace
} // namespace orvel
