/*
 * Checks how the list formatter reacts to one typed step in a cell: markers appear, continue, end,
 * renumber or are removed. Each check builds the editing value before the step and the raw value
 * after it, passes both to formatEditorCellListInputWithEdits, and compares the text, caret and
 * edits it returns. The edits are also replayed on the earlier text, so the two forms of the
 * result must agree. The last test covers changes the formatter must pass through untouched.
 */
#include "editor/cells/editor_cell_list_input.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

EditorEditingValue listValue(const QString &text, int caret)
{
    return {text, EditorTextSelection::collapsed(caret), EditorTextRange::empty()};
}

// The value after typing `typed` at the caret (or removing the unit before it for "\b").
EditorEditingValue typedInto(const EditorEditingValue &before, const QString &typed)
{
    // The caret is read from extentOffset alone, so any selected range in `before` is ignored and
    // its text stays in place.
    const int caret = before.selection.extentOffset;
    // Needs a caret of at least 1, because the unit at caret - 1 is the one removed.
    if (typed == u"\b"_s)
        return listValue(QString(before.text).remove(caret - 1, 1), caret - 1);
    return listValue(QString(before.text).insert(caret, typed), caret + static_cast<int>(typed.size()));
}

QString applied(const QString &previous, const QList<EditorCellListInputEdit> &edits)
{
    QString text = previous;
    // Each edit indexes the text left by the edits before it, so offsets into the original text
    // hold only when later positions come first.
    for (const EditorCellListInputEdit &edit : edits)
        text.replace(edit.start, edit.end - edit.start, edit.text);
    return text;
}

// Carets count UTF-16 units. The bullet is one unit, so "• milk" ends at 6 and the continued "\n•
// " moves the caret to 9.
struct ListCase {
    const char *name;
    QString before;
    int caret;
    QString typed;
    QString after;
    int caretAfter;
    bool continueList = true;
};

TEST(EditorCellListInput, ContinuesEndsAndRenumbersListsAsTheUserTypes)
{
    // In the case starting at 999999999, Enter at 12 inserts "\n1000000000. ", 13 units, which
    // gives caret 25. The old 1000000000 line below then becomes 1000000001.
    const ListCase cases[] = {
        {"a space after a lone dash is a bullet", u"-"_s, 1, u" "_s, u"• "_s, 2},
        {"on a later line too", u"x\n-"_s, 3, u" "_s, u"x\n• "_s, 4},
        {"a dash after text stays", u"a -"_s, 3, u" "_s, u"a - "_s, 4},
        {"enter continues bullets", u"• milk"_s, 6, u"\n"_s, u"• milk\n• "_s, 9},
        {"enter continues dashes", u"- milk"_s, 6, u"\n"_s, u"- milk\n- "_s, 9},
        {"enter renumbers the lines below", u"3. eggs\n4. a\n5. b\nx"_s, 7, u"\n"_s, u"3. eggs\n4. \n5. a\n6. b\nx"_s, 11},
        {"a gap in the numbers renumbers nothing", u"3. eggs\n7. a"_s, 7, u"\n"_s, u"3. eggs\n4. \n7. a"_s, 11},
        {"enter on an empty item ends the list", u"a\n• "_s, 4, u"\n"_s, u"a\n"_s, 2},
        {"enter before the item text splits it", u"• milk"_s, 2, u"\n"_s, u"• \n• milk"_s, 5},
        {"a leading zero is a plain break", u"07. x"_s, 5, u"\n"_s, u"07. x\n"_s, 6},
        {"a billion is a plain break", u"1000000000. x"_s, 13, u"\n"_s, u"1000000000. x\n"_s, 14},
        {"a following billion is still renumbered", u"999999999. x\n1000000000. y"_s, 12, u"\n"_s,
         u"999999999. x\n1000000000. \n1000000001. y"_s, 25},
        {"above a billion the renumbering stops", u"8. x\n9. y\n1000000001. z"_s, 4, u"\n"_s,
         u"8. x\n9. \n10. y\n1000000001. z"_s, 8},
        {"backspace after a marker removes it whole", u"x\n• "_s, 4, u"\b"_s, u"x\n"_s, 2},
        {"backspace after item text stays", u"• a"_s, 3, u"\b"_s, u"• "_s, 2},
        {"shift enter is only a break", u"• milk"_s, 6, u"\n"_s, u"• milk\n"_s, 7, false},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorEditingValue before = listValue(c.before, c.caret);
        const EditorEditingValue typed = typedInto(before, c.typed);
        const EditorCellListInputResult result = formatEditorCellListInputWithEdits(before, typed, c.continueList);
        EXPECT_EQ(result.value.text, c.after);
        EXPECT_EQ(result.value.selection, EditorTextSelection::collapsed(c.caretAfter));
        // Edits start from the text before typing, not from the typed value, so a typed line break
        // has to be part of them.
        if (result.edits.isEmpty())
            EXPECT_EQ(result.value, typed) << "no rule: the typed value as it is";
        else
            EXPECT_EQ(applied(c.before, result.edits), c.after) << "the edits make the same text";
    }
}

TEST(EditorCellListInput, RenumberingEditsComeLastLineFirstAndBeforeTheInsertion)
{
    const QString before = u"1. a\n2. b\n3. c"_s;
    const EditorCellListInputResult result =
        formatEditorCellListInputWithEdits(listValue(before, 4), typedInto(listValue(before, 4), u"\n"_s), true);
    // All offsets refer to the text before Enter: "3" sits at 10, "2" at 5 and the caret at 4.
    // Replaying from the back gives "1. a\n2. \n3. b\n4. c" with no offset to adjust.
    EXPECT_EQ(result.edits, (QList<EditorCellListInputEdit>{{10, 11, u"4"_s}, {5, 6, u"3"_s}, {4, 4, u"\n2. "_s}}));
}

TEST(EditorCellListInput, LeavesPastesRangesAndCompositionsAlone)
{
    // A single break typed at this caret would continue the bullet, so an unchanged result below
    // comes from what differs in each pair.
    const EditorEditingValue before = listValue(u"• milk"_s, 6);
    EditorEditingValue composing = typedInto(before, u"\n"_s);
    // The composition covers just the new line break, at 6 to 7.
    composing.composing = {6, 7};
    EditorEditingValue ranged = before;
    ranged.selection = {2, 6};
    // In order: two characters inserted at once, an open composition, a range selected beforehand,
    // and a range selected afterwards.
    const std::pair<EditorEditingValue, EditorEditingValue> cases[] = {
        {before, typedInto(before, u"\nx"_s)},
        {before, composing},
        {ranged, typedInto(before, u"\n"_s)},
        {before, {u"• milk\n"_s, {0, 7}, {}}},
    };
    for (const auto &[previous, next] : cases) {
        const EditorCellListInputResult result = formatEditorCellListInputWithEdits(previous, next, true);
        EXPECT_EQ(result.value, next);
        EXPECT_TRUE(result.edits.isEmpty());
    }
}

} // namespace
} // namespace orvel
