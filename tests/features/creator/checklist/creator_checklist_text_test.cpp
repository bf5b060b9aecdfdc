/*
 * Checks the conversions between stored task rows, editor blocks and the plain text in which a
 * line is a block, two blanks are a level and a leading box marks a to-do. Rows are flattened to
 * blocks and serialised to text; after an edit the old blocks, the old text and the new text are
 * reconciled so that surviving lines keep their row ids. Further tests cover shorthand typed by
 * the user and the two views used for painting, whose offsets refer to the unchanged text.
 */
#include "features/creator/checklist/creator_checklist_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The priority is 4 because a new line gets 3, so a test can tell a kept row from a fresh one.
CreatorIdeaTask row(qint64 id, std::optional<qint64> parent, double order, const QString &title,
                    CreatorIdeaBlockType type = CreatorIdeaBlockType::todo, bool done = false)
{
    return CreatorIdeaTask({.id = id,
                            .ideaId = 7,
                            .parentId = parent,
                            .title = title,
                            .isCompleted = done,
                            .sortOrder = order,
                            .createdAt = Instant::local(2026, 1, 1),
                            .blockType = type,
                            .priority = 4});
}

TEST(CreatorChecklistText, ParsesMarkersAndTwoBlankIndents)
{
    // The first line is depth 0 whatever its indentation; six blanks under depth 0 cap at 1;
    // a tab counts as two blanks; a marker needs no blank to count in the editor.
    const QString text = u"   ☐ kök\n      ☑ \t çocuk\n\t\t☐torun\n  düz\n"_s;
    const QList<CreatorChecklistParsedLine> lines = parseCreatorChecklistLines(text);
    // Six blanks would be depth 3 but cap at 1, one below the line above; two tabs then give depth
    // 2. Blanks and tabs after a marker are not part of the title. The final line break opens one
    // more line, an empty paragraph.
    const QList<CreatorChecklistParsedLine> expected = {
        {0, u"kök"_s, false, CreatorIdeaBlockType::todo},
        {1, u"çocuk"_s, true, CreatorIdeaBlockType::todo},
        {2, u"torun"_s, false, CreatorIdeaBlockType::todo},
        {1, u"düz"_s, false, CreatorIdeaBlockType::paragraph},
        {0, u""_s, false, CreatorIdeaBlockType::paragraph},
    };
    EXPECT_EQ(lines, expected);
}

TEST(CreatorChecklistText, RowsFlattenInOutlineOrderAndSerialiseBack)
{
    CreatorChecklistKeys keys;
    // The rows are given out of order on purpose: the child with order 1.0 has to come before the
    // one with 2.0, and both after their parent.
    const QList<CreatorIdeaTask> rows = {
        row(3, 1, 2.0, u"ikinci çocuk"_s, CreatorIdeaBlockType::todo, true),
        row(1, std::nullopt, 1.0, u"kök\r\nsatır"_s),
        row(2, 1, 1.0, u"çocuk"_s),
        row(4, std::nullopt, 2.0, u"not"_s, CreatorIdeaBlockType::paragraph),
    };
    const QList<CreatorChecklistBlock> blocks = flattenCreatorChecklistTasks(rows, keys);
    // The line break inside the first title becomes one blank, since a break in the text would
    // start a new block.
    EXPECT_EQ(serializeCreatorChecklist(blocks), u"☐ kök satır\n  ☐ çocuk\n  ☑ ikinci çocuk\nnot"_s);
    EXPECT_EQ(blocks[0].priority, 4);
    EXPECT_EQ(blocks[1].id, 2);

    // Reused keys follow ids; new rows take fresh keys.
    const QList<CreatorChecklistBlock> again = flattenCreatorChecklistTasks(rows, keys, blocks);
    for (qsizetype i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(again[i].localKey, blocks[i].localKey);
}

TEST(CreatorChecklistText, CyclesMissingParentsAndDuplicatesBecomeRootsOnce)
{
    CreatorChecklistKeys keys;
    const QList<CreatorIdeaTask> rows = {
        row(1, 2, 1.0, u"a"_s), row(2, 1, 1.0, u"b"_s), row(5, 99, 1.0, u"yetim"_s), row(5, 99, 1.0, u"kopya"_s)};
    // Rows 1 and 2 name each other as parent, so "a", the first given, becomes the root and "b"
    // hangs from it. Parent 99 does not exist, which makes row 5 a root; its second copy is
    // dropped.
    EXPECT_EQ(serializeCreatorChecklist(flattenCreatorChecklistTasks(rows, keys)), u"☐ a\n  ☐ b\n☐ yetim"_s);

    // No rows still give one empty paragraph without an id, so the block list is not empty even
    // where the text is.
    const QList<CreatorChecklistBlock> none = flattenCreatorChecklistTasks({}, keys);
    ASSERT_EQ(none.size(), 1);
    EXPECT_FALSE(none[0].id.has_value());
    EXPECT_EQ(none[0].blockType, CreatorIdeaBlockType::paragraph);
    EXPECT_EQ(serializeCreatorChecklist(none), QString());
}

TEST(CreatorChecklistText, ShorthandBecomesMarkersAndMovesTheCaret)
{
    struct Case {
        QString text;
        int caret;
        QString expected;
        int expectedCaret;
    };
    // The caret moves by what the text before it loses. In the last case "- [ ] " shrinks from 6
    // characters to 2 and "[x] " from 4 to 2, so 13 becomes 7. A marker typed without a blank
    // gains one: "[x]c" goes from 4 to 3. A change after the caret leaves it alone.
    const Case cases[] = {
        {u"- [ ] "_s, 6, u"☐ "_s, 2},
        {u"  - [x] a"_s, 9, u"  ☑ a"_s, 5},
        {u"* [X] b"_s, 7, u"☑ b"_s, 3},
        {u"[x]c"_s, 4, u"☑ c"_s, 3},
        {u"[ ]"_s, 3, u"☐ "_s, 2},
        {u"düz\n- [ ] yeni"_s, 2, u"düz\n☐ yeni"_s, 2},
        {u"- [ ] a\n[x] b"_s, 13, u"☐ a\n☑ b"_s, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const CreatorChecklistNormalized n = normalizeCreatorChecklistMarkers(c.text, c.caret, c.caret);
        EXPECT_EQ(n.text, c.expected);
        EXPECT_EQ(n.extent, c.expectedCaret);
        EXPECT_EQ(n.base, c.expectedCaret);
    }
}

TEST(CreatorChecklistText, ReconcilingKeepsRowsOfSurvivingLines)
{
    CreatorChecklistKeys keys;
    const QList<CreatorIdeaTask> rows = {row(1, std::nullopt, 1.0, u"a"_s), row(2, std::nullopt, 2.0, u"b"_s),
                                         row(3, std::nullopt, 3.0, u"c"_s)};
    const QList<CreatorChecklistBlock> blocks = flattenCreatorChecklistTasks(rows, keys);
    const QString text = serializeCreatorChecklist(blocks);

    // Editing inside a line keeps its row; a new line after it is new; the suffix keeps its row.
    const QString edited = u"☐ a\n☑ b!\n  yeni\n☐ c"_s;
    // The old text must be the serialised form of the old blocks, because lines are matched to
    // blocks by position. "a" and "c" are unchanged at both ends; between them "b!" takes over the
    // row of "b", and "yeni" has no old line left to take.
    const QList<CreatorChecklistBlock> next = reconcileCreatorChecklist(blocks, text, edited, keys);
    ASSERT_EQ(next.size(), 4);
    EXPECT_EQ(next[0].id, 1);
    EXPECT_EQ(next[1].id, 2);
    EXPECT_TRUE(next[1].isCompleted);
    EXPECT_EQ(next[1].title, u"b!"_s);
    EXPECT_EQ(next[1].priority, 4) << "an edited line keeps its row's priority";
    EXPECT_FALSE(next[2].id.has_value());
    EXPECT_EQ(next[2].depth, 1);
    EXPECT_EQ(next[2].priority, 3);
    EXPECT_EQ(next[3].id, 3);
    EXPECT_EQ(serializeCreatorChecklist(next), edited);

    // Removing the middle line removes its row and keeps the others.
    const QList<CreatorChecklistBlock> removed = reconcileCreatorChecklist(next, edited, u"☐ a\n☐ c"_s, keys);
    // Two lines go at once here, "b!" with its row 2 and "yeni", which had no row yet.
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0].id, 1);
    EXPECT_EQ(removed[1].id, 3);
}

TEST(CreatorChecklistText, PaintLinesNeedABlankAfterTheMarker)
{
    const QList<CreatorChecklistPaintLine> lines = creatorChecklistPaintLines(u"☐ a\n    ☑ b\n☐\n  düz\n"_s);
    // The offsets count from the start of the text: the second line covers 4 to 11 and its marker
    // stands at 8, after four blanks. Those give depth 2 even under a line of depth 0, without the
    // cap of the parser. A line that does not count as a to-do has its own start in the marker's
    // place and depth 0, even when it is indented.
    const QList<CreatorChecklistPaintLine> expected = {
        {0, 3, 0, 0, true, false},  {4, 11, 8, 2, true, true}, {12, 13, 12, 0, false, false},
        {14, 19, 14, 0, false, false}, {20, 20, 20, 0, false, false},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(creatorChecklistPaintLines(QString()).size(), 1);
}

TEST(CreatorChecklistText, DisplayHidesMarkersKeepsLengthAndStrikesDoneTitles)
{
    const QString text = u"☐ açık\n  ☑ bitti\n☐\n\t☑ x\r"_s;
    const CreatorChecklistDisplay display = creatorChecklistDisplay(text);
    // Each character is replaced by exactly one, so an offset in the shown text is also valid in
    // the typed one.
    ASSERT_EQ(display.text.size(), text.size());
    EXPECT_EQ(display.text, u"\u2003 açık\n\u2003\u2005\u2003 bitti\n☐\n\t☑ x\r"_s)
        << "a marker without its blank and a line holding a carriage return show as typed";
    // The last line has a done marker too, but its carriage return keeps it out of the ranges. The
    // one range left includes the line break after the title.
    ASSERT_EQ(display.doneRanges.size(), 1);
    EXPECT_EQ(text.mid(display.doneRanges[0].first, display.doneRanges[0].second - display.doneRanges[0].first),
              u"bitti\n"_s);
}

} // namespace
} // namespace orvel
