/*
 * The tests hand a controller the whole text as it stands after an edit, plus the new caret, and
 * check how that is mapped back onto rows. Each one builds a small document, sets the selection
 * the edit starts from, applies the edit and then compares titles, keys, ids, text runs or row
 * objects. The order matters, because an applied value carries only the state after the edit.
 * Offsets count UTF-16 units in the joined text, with one line break between rows.
 */
#include "editor/controller/editor_test_support.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// Three stored rows "aa", "bb", "cc" with ids equal to their keys 1, 2, 3.
std::unique_ptr<EditorDocumentController> storedRows()
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"aa"_s, u"bb"_s, u"cc"_s});
    // The joined text is "aa\nbb\ncc", 8 units long, with rows starting at 0, 3 and 6. The offsets
    // in the cases below are counted on it, so changing a title here shifts them.
    for (int i = 0; i < blocks.size(); ++i)
        blocks[i].id = i + 1;
    return controllerOf(blocks);
}

// Rows "aa", a table row with `caption`, "cc".
std::unique_ptr<EditorDocumentController> besideTable(const QString &caption)
{
    // With the caption "cap" the rows start at 0, 3 and 7; with an empty caption the text is
    // "aa\n\ncc" and they start at 0, 3 and 4.
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"aa"_s, caption, u"cc"_s});
    blocks[1].table = table(u"t"_s);
    return controllerOf(blocks);
}

} // namespace

TEST(EditorReconciliation, SurvivingRowsKeepTheirKeysAndIds)
{
    constexpr int fresh = 0; // a key never handed out before
    struct Case {
        const char *name;
        EditorTextSelection before;
        QString text;
        int caret;
        QStringList titles;
        // One entry per resulting row, in order; it doubles as the expected id, since stored rows
        // have equal keys and ids.
        QList<int> keys;
    };
    // When rows merge, the first one touched keeps its key, unless the edit leaves only the last
    // one whole. Pasting over 1 to 7 removes "a\nbb\nc" and puts "X\nY" there: "aX" stays row 1,
    // "Yc" stays row 3, and row 2 disappears.
    const Case cases[] = {
        {"typing", EditorTextSelection::collapsed(4), u"aa\nbxb\ncc"_s, 5, {u"aa"_s, u"bxb"_s, u"cc"_s}, {1, 2, 3}},
        {"backspace at a row start joins it to the row before", EditorTextSelection::collapsed(3), u"aabb\ncc"_s, 2,
         {u"aabb"_s, u"cc"_s}, {1, 3}},
        {"delete at a row end joins the next row", EditorTextSelection::collapsed(2), u"aabb\ncc"_s, 2,
         {u"aabb"_s, u"cc"_s}, {1, 3}},
        {"enter in the middle", EditorTextSelection::collapsed(4), u"aa\nb\nb\ncc"_s, 5,
         {u"aa"_s, u"b"_s, u"b"_s, u"cc"_s}, {1, 2, fresh, 3}},
        {"enter at a row start adds the empty row above", EditorTextSelection::collapsed(3), u"aa\n\nbb\ncc"_s, 4,
         {u"aa"_s, u""_s, u"bb"_s, u"cc"_s}, {1, fresh, 2, 3}},
        {"paste over several rows", EditorTextSelection::range(1, 7), u"aX\nYc"_s, 3, {u"aX"_s, u"Yc"_s}, {1, 3}},
        {"paste with CRLF breaks", EditorTextSelection::collapsed(2), u"aap\r\nq\r\nbb\ncc"_s, 8,
         {u"aap"_s, u"q"_s, u"bb"_s, u"cc"_s}, {1, fresh, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = storedRows();
        // The value applied next holds only the caret after the edit, so the controller must
        // already know where the edit began.
        controller->setSelection(c.before);
        controller->applyEditingValue(valueOf(c.text, c.caret));
        EXPECT_EQ(titles(*controller), c.titles);
        // Fatal on purpose: the loop indexes the rows by the expected count and would run past a
        // shorter list.
        ASSERT_EQ(controller->rows().size(), c.keys.size());
        for (int i = 0; i < c.keys.size(); ++i) {
            const EditorRow &row = controller->rows()[i];
            if (c.keys[i] == fresh) {
                // Keys 1 to 3 belong to the stored rows, so a new row must get a higher one. It
                // has no id because it was not stored yet.
                EXPECT_GT(row.localKey(), 3);
                EXPECT_FALSE(row.id());
            } else {
                EXPECT_EQ(row.localKey(), c.keys[i]);
                EXPECT_EQ(row.id(), c.keys[i]);
            }
        }
    }
}

TEST(EditorReconciliation, CrlfPasteLandsTheCaretWhereThePastedTextEnds)
{
    auto controller = storedRows();
    controller->setSelection(EditorTextSelection::collapsed(2));
    controller->applyEditingValue(valueOf(u"aap\r\nq\r\nbb\ncc"_s, 8));
    EXPECT_EQ(controller->value().text, u"aap\nq\nbb\ncc"_s);
    // The caret came in as 8, counted with both carriage returns. Each break before it shrinks to
    // one unit, so 8 becomes 6, still the start of "bb".
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(6));
}

TEST(EditorReconciliation, UntouchedRowsKeepTheirObjects)
{
    auto controller = storedRows();
    const EditorRowList before = controller->rows();
    controller->setSelection(EditorTextSelection::collapsed(4));
    typeText(*controller, u"x"_s);
    // This asks for the same object, not an equal one: rebuilding every row with unchanged
    // contents would fail here.
    EXPECT_TRUE(controller->rows()[0].isSameObject(before[0]));
    EXPECT_FALSE(controller->rows()[1].isSameObject(before[1]));
    EXPECT_TRUE(controller->rows()[2].isSameObject(before[2]));
}

TEST(EditorReconciliation, MarksFollowTheCaret)
{
    struct Case {
        const char *name;
        QString title;
        // A run reads start, exclusive end, marks: {1, 2, 1} covers just the second letter.
        QList<DocumentTextRun> runs;
        int caret;
        QList<DocumentTextRun> expected;
    };
    // Typed text takes the marks of the character before it, or of the one after it at offset
    // zero. In the first case "aaa" reads the same wherever the letter went in, so only the caret
    // settles it: at 1 the run moves to 2 to 3, whereas at 2 it would grow to 1 to 3.
    const Case cases[] = {
        // A typed "a" between the letters of "aa" lands at the caret, outside the bold one.
        {"equal neighbour", u"aa"_s, {{1, 2, 1}}, 1, {{2, 3, 1}}},
        {"end of a bold run continues it", u"ab"_s, {{1, 2, 1}}, 2, {{1, 3, 1}}},
        {"offset zero takes the first character's marks", u"ab"_s, {{0, 1, 2}}, 0, {{0, 2, 2}}},
        {"after a run that ended", u"ab"_s, {{0, 1, 1}}, 2, {{0, 1, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CreatorIdeaDocumentBlock block = paragraph(c.title);
        block.textFormat = DocumentTextFormat(0, c.runs);
        auto controller = controllerOf({block});
        controller->setSelection(EditorTextSelection::collapsed(c.caret));
        typeText(*controller, u"a"_s);
        EXPECT_EQ(controller->rows()[0].textFormat().runs(), c.expected);
    }
}

TEST(EditorReconciliation, AnEditNeverSplitsASurrogatePair)
{
    // A bold emoji; an input method inserts between its halves.
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    // The emoji takes two units, 1 and 2, so offset 2 lies between its halves and "b" is at 3.
    // After the insertion the bold run has to end at 4.
    CreatorIdeaDocumentBlock block = paragraph(u"a"_s + emoji + u"b"_s);
    block.textFormat = DocumentTextFormat(0, {{1, 3, 1}});
    auto controller = controllerOf({block});
    controller->setSelection(EditorTextSelection::collapsed(2));
    QString text = controller->value().text;
    text.insert(2, u'x');
    controller->applyEditingValue(valueOf(text, 3));
    EXPECT_EQ(controller->rows()[0].title(), text);
    // The change was widened to the whole pair, so the run still covers whole characters.
    EXPECT_EQ(controller->rows()[0].textFormat().runs(), (QList<DocumentTextRun>{{1, 4, 1}}));
}

TEST(EditorReconciliation, EditsBesideATableKeepItAndCutsIntoItAreRefused)
{
    // The text is compared exactly, so rewording the message in the controller breaks the refused
    // cases.
    const QString refused = u"Tablo bloğu bu şekilde değiştirilemez."_s;
    struct Case {
        const char *name;
        QString caption;
        EditorTextSelection selection;
        QString replacement;
        std::optional<QStringList> titles; // none: refused
    };
    // An empty caption makes the range matter. In "aa\n\ncc", 3 to 4 is a single break, the same
    // one Backspace at the start of "cc" would take, and it is refused. Removing 2 to 4 takes both
    // breaks, so the table row goes and its neighbours join as "aacc".
    const Case cases[] = {
        {"typing in the next row", u"cap"_s, EditorTextSelection::collapsed(9), u"x"_s,
         QStringList{u"aa"_s, u"cap"_s, u"ccx"_s}},
        {"typing in the caption", u"cap"_s, EditorTextSelection::collapsed(6), u"!"_s,
         QStringList{u"aa"_s, u"cap!"_s, u"cc"_s}},
        {"from a paragraph into the caption", u"cap"_s, EditorTextSelection::range(1, 5), u"x"_s, std::nullopt},
        {"a typed line break splits the caption after the table", u"cap"_s, EditorTextSelection::collapsed(4),
         u"\n"_s, QStringList{u"aa"_s, u"c"_s, u"ap"_s, u"cc"_s}},
        {"the whole table row up to the next row", u"cap"_s, EditorTextSelection::range(3, 7), u""_s,
         QStringList{u"aa"_s, u"cc"_s}},
        {"an empty caption without the break before it", u""_s, EditorTextSelection::range(3, 4), u""_s,
         std::nullopt},
        {"an empty caption with a break on each side", u""_s, EditorTextSelection::range(2, 4), u""_s,
         QStringList{u"aacc"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = besideTable(c.caption);
        const EditorRow ccRow = controller->rows()[2];
        controller->setSelection(c.selection);
        const EditorEditingValue before = controller->value();
        QString text = before.text;
        text.replace(c.selection.start(), c.selection.end() - c.selection.start(), c.replacement);
        // The caret lands right after the replacement, as it would after real typing; for a
        // deletion that is the start of the selection.
        const EditorEditingValue value = valueOf(text, c.selection.start() + static_cast<int>(c.replacement.size()));
        if (!c.titles) {
            try {
                controller->applyEditingValue(value);
                // Reached only if nothing was thrown; without it a wrongly accepted edit would
                // pass unnoticed.
                ADD_FAILURE() << "accepted";
            } catch (const FormatError &error) {
                EXPECT_EQ(error.message(), refused);
            }
            // A refusal must leave no trace: text and selection are as before, the revision has
            // not moved and there is no undo step.
            EXPECT_EQ(controller->value(), before);
            EXPECT_EQ(controller->revision(), 0);
            EXPECT_FALSE(controller->canUndo());
            continue;
        }
        controller->applyEditingValue(value);
        EXPECT_EQ(titles(*controller), *c.titles);
        // Two titles remain only in the case that removes the whole table row, which moves "cc"
        // from index 2 to index 1.
        if (c.titles->size() == 2) {
            EXPECT_TRUE(controller->rows()[1].isSameObject(ccRow)); // the next row is untouched
        }
    }
}

TEST(EditorReconciliation, ASelectionOnlyValueChangesNoRowAndNoRevision)
{
    auto controller = storedRows();
    const EditorRowList rows = controller->rows();
    int notified = 0;
    controller->addListener([&notified] { ++notified; });
    // The text is passed back unchanged and only the caret moves, which is worth one notification
    // but neither a revision nor an undo step.
    controller->applyEditingValue(valueOf(controller->value().text, 4));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(controller->revision(), 0);
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(4));
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(controller->rows()[i].isSameObject(rows[i]));
    EXPECT_FALSE(controller->canUndo());
}

TEST(EditorReconciliation, AValueWithItsReplacedRangeToldInstallsWhatTheSameValueUntoldDoes)
{
    struct Case {
        const char *name;
        EditorTextSelection before;
        // Start and end in the text before the edit, not after it: deleting the last character is
        // {7, 8} with nothing inserted.
        EditorTextRange replaced;
        QString inserted;
    };
    // "aa\nbb\ncc"
    const Case cases[] = {
        {"a character typed at the caret", EditorTextSelection::collapsed(4), {4, 4}, u"x"_s},
        {"a selection across rows typed over", EditorTextSelection::range(1, 7), {1, 7}, u"y"_s},
        {"a line break typed", EditorTextSelection::collapsed(5), {5, 5}, u"\n"_s},
        {"a character deleted", EditorTextSelection::collapsed(8), {7, 8}, QString()},
        {"a list shortcut typed at a row's start", EditorTextSelection::collapsed(3), {3, 3}, u"- "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto told = storedRows();
        auto untold = storedRows();
        EditorEditingValue value = told->value();
        value.text.replace(c.replaced.start, c.replaced.end - c.replaced.start, c.inserted);
        value.selection = EditorTextSelection::collapsed(c.replaced.start + static_cast<int>(c.inserted.size()));
        // Both controllers start from the same rows and selection, so the range passed below is
        // the only difference between them.
        for (auto *controller : {told.get(), untold.get()})
            controller->setSelection(c.before);
        told->applyEditingValue(value, true, c.replaced);
        untold->applyEditingValue(value, true);
        EXPECT_EQ(titles(*told), titles(*untold));
        EXPECT_EQ(keys(*told), keys(*untold));
        EXPECT_EQ(listStyles(*told), listStyles(*untold));
        EXPECT_EQ(told->value(), untold->value());
        // Undoing on both sides checks that the recorded history matches too, not just the visible
        // result.
        told->undo();
        untold->undo();
        EXPECT_EQ(titles(*told), titles(*untold)) << "after an undo";
    }
    // A range that cannot be what the value replaced is not taken for it.
    auto controller = storedRows();
    // The text is only 8 units long, so an end of 99 cannot fit, and the real change is an "x" at
    // offset 4. The result must come from comparing the texts instead.
    controller->applyEditingValue(valueOf(u"aa\nbxb\ncc"_s, 5), false, EditorTextRange{7, 99});
    EXPECT_EQ(titles(*controller), (QStringList{u"aa"_s, u"bxb"_s, u"cc"_s}));
}
