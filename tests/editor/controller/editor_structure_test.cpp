#include "editor/controller/editor_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// Rows named by their titles at the given depths.
std::unique_ptr<EditorDocumentController> outline(const QList<std::pair<QString, int>> &rows)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (const auto &[title, depth] : rows)
        blocks.push_back(paragraph(title, depth));
    return controllerOf(blocks);
}

} // namespace

TEST(EditorStructure, IndentAndOutdent)
{
    struct Case {
        const char *name;
        QList<std::pair<QString, int>> rows;
        int first;
        int last;
        bool outdent;
        QList<int> depths;
    };
    // A row may sit at most one level below the row before it, so the first row cannot be indented
    // at all. Only the chosen row is selected in the subtree cases, yet its children keep their
    // distance: indenting "b" takes "c" from 1 to 2, and outdenting "b" takes "c" from 2 to 1. One
    // top-level row in the selection holds back the whole outdent, so "b" stays at 1 there.
    const Case cases[] = {
        {"the first row stays", {{u"a"_s, 0}, {u"b"_s, 0}}, 0, 0, false, {0, 0}},
        {"a row already one level deeper stays", {{u"a"_s, 0}, {u"b"_s, 1}}, 1, 1, false, {0, 1}},
        {"children move with their row", {{u"a"_s, 0}, {u"b"_s, 0}, {u"c"_s, 1}, {u"d"_s, 0}}, 1, 1, false,
         {0, 1, 2, 0}},
        {"outdent with a top-level row stays", {{u"a"_s, 0}, {u"b"_s, 1}}, 0, 1, true, {0, 1}},
        {"outdent takes the subtree", {{u"a"_s, 0}, {u"b"_s, 1}, {u"c"_s, 2}}, 1, 1, true, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = outline(c.rows);
        selectRows(*controller, c.first, c.last);
        controller->indentSelection(c.outdent);
        EXPECT_EQ(depths(*controller), c.depths);
    }
}

TEST(EditorStructure, BlocksMoveOnlyAmongTheirSiblings)
{
    // Row indexes in the cases below: A is 0, a1 is 1, a2 is 2, B is 3 and b1 is 4.
    const QList<std::pair<QString, int>> tree = {
        {u"A"_s, 0}, {u"a1"_s, 1}, {u"a2"_s, 1}, {u"B"_s, 0}, {u"b1"_s, 1}};
    struct Case {
        const char *name;
        int first;
        int last;
        bool down;
        std::optional<QStringList> titles; // none: refused
    };
    // A block moves with its children and past a whole sibling block, so moving A down or B up
    // gives the same order. A child stays under its parent: a2 is followed by B, which is no
    // sibling, so it cannot go down. Rows 2 to 3 span a2 and B, which have different parents, and
    // are refused in both directions.
    const Case cases[] = {
        {"a top-level block passes the whole next block", 0, 0, true,
         QStringList{u"B"_s, u"b1"_s, u"A"_s, u"a1"_s, u"a2"_s}},
        {"and back up", 3, 3, false, QStringList{u"B"_s, u"b1"_s, u"A"_s, u"a1"_s, u"a2"_s}},
        {"a child moves among its siblings", 1, 1, true, QStringList{u"A"_s, u"a2"_s, u"a1"_s, u"B"_s, u"b1"_s}},
        {"the last child cannot move down", 2, 2, true, std::nullopt},
        {"the first child cannot move up", 1, 1, false, std::nullopt},
        {"from a child into its parent's sibling, down", 2, 3, true, std::nullopt},
        {"from a child into its parent's sibling, up", 2, 3, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = outline(tree);
        selectRows(*controller, c.first, c.last);
        // Copied before the move, because the row's index changes and the title is what identifies
        // it afterwards.
        const QString selected = controller->rows()[c.first].title();
        EXPECT_EQ(controller->moveSelectedBlocks(c.down), c.titles.has_value());
        // A refused move must leave the order of a freshly built tree.
        EXPECT_EQ(titles(*controller), c.titles.value_or(titles(*outline(tree))));
        // The selection stays on the moved row.
        EXPECT_EQ(controller->rows()[controller->rowAtOffset(controller->value().selection.start())].title(), selected);
    }
}

TEST(EditorStructure, EnterInATableCaptionSplitsItAfterTheTable)
{
    QList<CreatorIdeaDocumentBlock> blocks = {paragraph(u"Başlık"_s), paragraph(u"son"_s)};
    blocks[0].table = table(u"t"_s);
    DocumentBlockStyle centered = DocumentBlockStyle().copyWith({.alignment = DocumentAlignment::center});
    // The bold run covers 3 to 6, the "lık" of "Başlık". Splitting at 3 therefore hands the run to
    // the new row, while splitting at 6 leaves an empty tail without runs.
    blocks[0].textFormat = DocumentTextFormat(0, {{3, 6, 1}}, DocumentTextStyle(centered));
    for (const int at : {6, 3}) {
        SCOPED_TRACE(at);
        auto controller = controllerOf(blocks);
        controller->setSelection(EditorTextSelection::collapsed(at));
        controller->insertNewline();
        const QString tail = u"Başlık"_s.mid(at);
        // The table stays with the head of the caption, so the tail becomes a plain row between
        // the table and "son".
        EXPECT_EQ(titles(*controller), (QStringList{u"Başlık"_s.left(at), tail, u"son"_s}));
        const EditorRow &fresh = controller->rows()[1];
        EXPECT_FALSE(fresh.table());
        EXPECT_EQ(fresh.blockStyle(), DocumentBlockStyle()); // the tail leaves the caption's block style
        EXPECT_EQ(fresh.textFormat().runs().isEmpty(), tail.isEmpty());
        EXPECT_TRUE(controller->rows()[0].table());
        // The line break takes one place, so at + 1 is the start of the new row.
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(at + 1));
    }
}

TEST(EditorStructure, BackspaceAndDeleteKeepRowBoundariesBesideTables)
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"a"_s, u"tablo"_s, u"b"_s});
    blocks[1].table = table(u"t"_s);
    auto controller = controllerOf(blocks);
    const QString text = controller->value().text;
    // The text is "a\ntablo\nb", so this caret is at 8, the start of "b". Backspace there would
    // join "b" to the caption of the table.
    controller->setSelection(EditorTextSelection::collapsed(controller->lineStarts()[2]));
    controller->deleteBackward();
    // At the end of "a", Delete would pull the caption, and with it the table's row, into a plain
    // paragraph. Neither key may change the text or record an undo step.
    controller->setSelection(EditorTextSelection::collapsed(1));
    controller->deleteForward();
    EXPECT_EQ(controller->value().text, text);
    EXPECT_FALSE(controller->canUndo());
}

TEST(EditorStructure, BackspaceAndDeleteRemoveWholeGraphemeClusters)
{
    // Three emoji of two UTF-16 units each and two joiners make 8 units that show as one
    // character. The accented letter is a base letter and a combining mark, 2 units. One key press
    // has to remove the whole cluster from either side, since removing a single unit would leave a
    // broken character.
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString accented = u"e\u0301"_s;
    for (const QString &cluster : {family, accented}) {
        SCOPED_TRACE(cluster.size());
        auto controller = controllerOf(QStringList{u"a"_s + cluster + u"b"_s});
        controller->setSelection(EditorTextSelection::collapsed(1 + static_cast<int>(cluster.size())));
        controller->deleteBackward();
        EXPECT_EQ(controller->value().text, u"ab"_s);
        auto forward = controllerOf(QStringList{u"a"_s + cluster + u"b"_s});
        forward->setSelection(EditorTextSelection::collapsed(1));
        forward->deleteForward();
        EXPECT_EQ(forward->value().text, u"ab"_s);
    }
}

TEST(EditorStructure, BackspaceAtTheStartOfATodoMakesItAParagraph)
{
    CreatorIdeaDocumentBlock todo = paragraph(u"iş"_s);
    todo.blockType = CreatorIdeaBlockType::todo;
    auto controller = controllerOf({todo});
    controller->deleteBackward();
    EXPECT_FALSE(controller->rows()[0].isTodo());
    EXPECT_EQ(controller->value().text, u"iş"_s);
}

TEST(EditorStructure, PastedMarkdownLinesBecomeRows)
{
    auto controller = controllerOf({paragraph(u"önce"_s), paragraph(u""_s)});
    // "önce" takes 0 to 4 and the break is at 4, so 5 is the start of the empty row. That row
    // receives the first pasted line, and the other two lines become new rows.
    controller->setSelection(EditorTextSelection::collapsed(5));
    controller->replaceSelection(u"- [x] bitti\r\n  * madde\r\nsade"_s, true);
    EXPECT_EQ(titles(*controller), (QStringList{u"önce"_s, u"bitti"_s, u"madde"_s, u"sade"_s}));
    // The two leading spaces of the "madde" line put it one level below "bitti", and "sade"
    // returns to the top level. The CRLF line ends leave no trace in the titles.
    EXPECT_EQ(depths(*controller), (QList<int>{0, 0, 1, 0}));
    EXPECT_TRUE(controller->rows()[1].isTodo());
    EXPECT_TRUE(controller->rows()[1].isCompleted());
    EXPECT_EQ(controller->rows()[2].blockStyle().list(), DocumentListStyle::bullet);
    EXPECT_FALSE(controller->rows()[3].isTodo());
    EXPECT_EQ(controller->rows()[3].blockStyle().list(), DocumentListStyle::none);
    controller->undo();
    // A single undo takes back the whole paste, rows and markers together.
    EXPECT_EQ(titles(*controller), (QStringList{u"önce"_s, u""_s}));
}

TEST(EditorStructure, APastedTaskLineConvertsOnlyAtARowStart)
{
    auto atStart = controllerOf(QStringList{u"metin"_s});
    atStart->replaceSelection(u"- [ ] iş "_s, true);
    EXPECT_TRUE(atStart->rows()[0].isTodo());
    EXPECT_EQ(atStart->rows()[0].title(), u"iş metin"_s);

    auto inside = controllerOf(QStringList{u"metin"_s});
    inside->setSelection(EditorTextSelection::collapsed(2));
    inside->replaceSelection(u"- [ ] iş"_s, true);
    EXPECT_FALSE(inside->rows()[0].isTodo());
    // In the middle of a row the marker is ordinary text and is inserted as it stands.
    EXPECT_EQ(inside->rows()[0].title(), u"me- [ ] iştin"_s);

    // Two lines inside a row: the row keeps its kind, the marker applies to the tail's row.
    auto split = controllerOf(QStringList{u"metin"_s});
    split->setSelection(EditorTextSelection::collapsed(2));
    split->replaceSelection(u"x\n- y"_s, true);
    EXPECT_EQ(titles(*split), (QStringList{u"mex"_s, u"ytin"_s}));
    EXPECT_EQ(split->rows()[0].blockStyle().list(), DocumentListStyle::none);
    EXPECT_EQ(split->rows()[1].blockStyle().list(), DocumentListStyle::bullet);
}

TEST(EditorStructure, TodoCommands)
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"a"_s, u"b"_s, u"tablo"_s});
    blocks[1].textFormat = DocumentTextFormat(
        2, {}, DocumentTextStyle(DocumentBlockStyle().copyWith({.list = DocumentListStyle::numbered})));
    blocks[2].table = table(u"t"_s);
    auto controller = controllerOf(blocks);
    controller->convertToTodo(1);
    EXPECT_TRUE(controller->rows()[1].isTodo());
    EXPECT_EQ(controller->rows()[1].blockStyle().list(), DocumentListStyle::none);
    EXPECT_EQ(controller->rows()[1].textFormat().headingLevel(), 2);
    controller->toggleTodo(1);
    EXPECT_TRUE(controller->rows()[1].isCompleted());
    controller->toggleTodo(0); // not a todo
    controller->convertToTodo(2); // a table
    // There are only three rows, so index 7 is out of range and must be ignored, like the two
    // calls before it.
    controller->convertToTodo(7);
    EXPECT_FALSE(controller->rows()[0].isCompleted());
    EXPECT_FALSE(controller->rows()[2].isTodo());

    controller->setSelection(EditorTextSelection::range(0, static_cast<int>(controller->value().text.size())));
    controller->setSelectionBlockType();
    EXPECT_TRUE(controller->rows()[0].isTodo());
    EXPECT_TRUE(controller->rows()[1].isCompleted()); // kept
    EXPECT_FALSE(controller->rows()[2].isTodo());
}
