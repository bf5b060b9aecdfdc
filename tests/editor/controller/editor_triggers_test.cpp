#include "editor/controller/editor_test_support.h"

#include "editor/controller/editor_list_markers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

DocumentTextFormat listFormat(DocumentListStyle list)
{
    return DocumentTextFormat(0, {}, DocumentTextStyle(DocumentBlockStyle().copyWith({.list = list})));
}

CreatorIdeaDocumentBlock todoBlock(const QString &title, bool completed = false, int depth = 0)
{
    CreatorIdeaDocumentBlock block = paragraph(title, depth);
    block.blockType = CreatorIdeaBlockType::todo;
    block.isCompleted = completed;
    return block;
}

CreatorIdeaDocumentBlock listBlock(const QString &title, DocumentListStyle list)
{
    CreatorIdeaDocumentBlock block = paragraph(title);
    block.textFormat = listFormat(list);
    return block;
}

// Enter reaches the controller as an ordinary typed newline, so the controller itself has to
// decide whether it splits the row or leaves the list.
void pressEnter(EditorDocumentController &controller) { typeText(controller, u"\n"_s); }

// Builds the value a text input would report after Backspace: the character before the caret is
// gone and the caret stands one to the left. The text is copied first because remove() changes the
// string it is called on. The caret must be at least 1, or there is no character to take away.
void pressBackspace(EditorDocumentController &controller)
{
    const EditorEditingValue &current = controller.value();
    const int caret = current.selection.extentOffset;
    controller.applyEditingValue(valueOf(QString(current.text).remove(caret - 1, 1), caret - 1));
}

} // namespace

TEST(EditorTriggers, TypedMarkersChangeTheRowsKind)
{
    // The defaults describe a plain paragraph, so a case spells out only what differs. An empty {}
    // given for an enum field yields its zero value, not the default written here, so those cases
    // rely on zero being paragraph for the type and none for the list.
    struct Expected {
        QString title;
        CreatorIdeaBlockType type = CreatorIdeaBlockType::paragraph;
        bool completed = false;
        DocumentListStyle list = DocumentListStyle::none;
        int heading = 0;
        bool quote = false;
    };
    struct Case {
        const char *name;
        bool shortcuts;
        CreatorIdeaDocumentBlock row;
        QString typed;
        Expected expected;
    };
    const auto todo = CreatorIdeaBlockType::todo;
    const auto bullet = DocumentListStyle::bullet;
    const auto numbered = DocumentListStyle::numbered;
    const Case cases[] = {
        {"dashed box, shortcuts off", false, paragraph(u""_s), u"- [ ] "_s, {u""_s, todo}},
        {"dashed done box, shortcuts off", false, paragraph(u""_s), u"- [x] "_s, {u""_s, todo, true}},
        {"dash stays text with shortcuts off", false, paragraph(u""_s), u"- "_s, {u"- "_s}},
        {"number stays text with shortcuts off", false, paragraph(u""_s), u"1. "_s, {u"1. "_s}},
        {"hash stays text with shortcuts off", false, paragraph(u""_s), u"# "_s, {u"# "_s}},
        {"dash", true, paragraph(u""_s), u"- "_s, {u""_s, {}, false, bullet}},
        {"star", true, paragraph(u""_s), u"* "_s, {u""_s, {}, false, bullet}},
        {"one and a full stop", true, paragraph(u""_s), u"1. "_s, {u""_s, {}, false, numbered}},
        {"one and a parenthesis", true, paragraph(u""_s), u"1) "_s, {u""_s, {}, false, numbered}},
        {"other numbers stay text", true, paragraph(u""_s), u"2. "_s, {u"2. "_s}},
        {"two hashes", true, paragraph(u""_s), u"## "_s, {u""_s, {}, false, {}, 2}},
        {"quote", true, paragraph(u""_s), u"> "_s, {u""_s, {}, false, {}, 0, true}},
        {"marker before existing text", true, paragraph(u"metin"_s), u"# "_s, {u"metin"_s, {}, false, {}, 1}},
        {"a heading is no todo's", true, todoBlock(u""_s), u"# "_s, {u"# "_s, todo}},
        {"a completed todo takes no list", true, todoBlock(u""_s, true), u"- "_s, {u"- "_s, todo, true}},
        {"an empty open todo becomes a bullet", true, todoBlock(u""_s), u"- "_s, {u""_s, {}, false, bullet}},
        {"a task box in a bullet item", true, listBlock(u""_s, bullet), u"[ ] "_s, {u""_s, todo}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case keeps the rows and history of one case out of the next.
        auto controller = controllerOf({c.row});
        typeText(*controller, c.typed, c.shortcuts);
        const EditorRow &row = controller->rows()[0];
        EXPECT_EQ(row.title(), c.expected.title);
        EXPECT_EQ(row.blockType(), c.expected.type);
        EXPECT_EQ(row.isCompleted(), c.expected.completed);
        EXPECT_EQ(row.blockStyle().list(), c.expected.list);
        EXPECT_EQ(row.textFormat().headingLevel(), c.expected.heading);
        EXPECT_EQ(row.blockStyle().quote(), c.expected.quote);
        // With a single row the whole text equals its title. This shows that a converted marker is
        // gone from the editable text too, and not merely hidden from the row.
        EXPECT_EQ(controller->value().text, c.expected.title);
    }
}

TEST(EditorTriggers, ADashedTaskBoxIsTwoUndoSteps)
{
    auto controller = controllerOf(QStringList{u""_s});
    typeText(*controller, u"- [ ] "_s);
    EXPECT_TRUE(controller->rows()[0].isTodo());
    EXPECT_EQ(controller->value().text, u""_s);
    controller->undo();
    EXPECT_EQ(controller->value().text, u"- [ ] "_s);
    EXPECT_FALSE(controller->rows()[0].isTodo());
    // The second undo removes just the closing space, which shows that the space was a step of its
    // own, apart from the conversion it set off.
    controller->undo();
    EXPECT_EQ(controller->value().text, u"- [ ]"_s);

    // The dashed form needs no typed completion: the next edit in the line converts it.
    controller->redo();
    // Redo has put the line back to "- [ ] " as text. Typing "a" makes it "- [ ] a", the six
    // marker characters go, and "a" is left as the title.
    typeText(*controller, u"a"_s);
    EXPECT_TRUE(controller->rows()[0].isTodo());
    EXPECT_EQ(controller->rows()[0].title(), u"a"_s);
}

TEST(EditorTriggers, AMarkerInsertedInOnePieceTriggersOnlyFromACompositionAtTheLineStart)
{
    auto pasted = controllerOf(QStringList{u""_s});
    // Both characters arrive in one edit with no composition before it, as in a paste, so the text
    // stays literal although it looks like a marker.
    pasted->applyEditingValue(valueOf(u"- "_s, 2), true);
    EXPECT_EQ(pasted->rows()[0].title(), u"- "_s);
    EXPECT_EQ(pasted->rows()[0].blockStyle().list(), DocumentListStyle::none);

    auto composed = controllerOf(QStringList{u""_s});
    composed->applyEditingValue({.text = u"-"_s, .selection = EditorTextSelection::collapsed(1), .composing = {0, 1}},
                                true);
    // The same final value as in the paste, but it ends a composition that began at offset 0. That
    // earlier value is the only difference between the two halves of the test.
    composed->applyEditingValue(valueOf(u"- "_s, 2), true);
    EXPECT_EQ(composed->rows()[0].title(), u""_s);
    EXPECT_EQ(composed->rows()[0].blockStyle().list(), DocumentListStyle::bullet);
    composed->undo(); // the composition and its trigger are one step
    EXPECT_EQ(composed->value().text, u""_s);
    EXPECT_EQ(composed->rows()[0].blockStyle().list(), DocumentListStyle::none);
}

TEST(EditorTriggers, EnterOnAnEmptyItemLeavesTheList)
{
    struct Case {
        const char *name;
        QList<CreatorIdeaDocumentBlock> blocks;
        int row;
        QList<int> depths;
        CreatorIdeaBlockType type;
        DocumentListStyle list;
    };
    const auto todo = CreatorIdeaBlockType::todo;
    const auto paragraphType = CreatorIdeaBlockType::paragraph;
    const auto none = DocumentListStyle::none;
    const Case cases[] = {
        {"empty bullet", {listBlock(u""_s, DocumentListStyle::bullet)}, 0, {0}, paragraphType, none},
        {"blanks and soft breaks count as empty", {listBlock(u" \u2028 "_s, DocumentListStyle::numbered)}, 0, {0},
         paragraphType, none},
        {"empty todo at the top level", {todoBlock(u""_s)}, 0, {0}, paragraphType, none},
        {"nested empty todo moves up with its subtree",
         {paragraph(u"a"_s), todoBlock(u""_s, false, 1), paragraph(u"b"_s, 2), paragraph(u"c"_s, 1)}, 1,
         {0, 0, 1, 1}, todo, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(c.blocks);
        const int start = controller->lineStarts()[c.row];
        // The caret goes to the end of the row, which matters for the row of blanks: its title has
        // three characters, so the caret starts at 3 and is expected back at 0 with the blanks
        // still there.
        controller->setSelection(EditorTextSelection::collapsed(start + controller->rows()[c.row].title().size()));
        const QString text = controller->value().text;
        pressEnter(*controller);
        EXPECT_EQ(controller->value().text, text); // no row added
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(start));
        QList<int> depths;
        for (const EditorRow &row : controller->rows())
            depths.push_back(row.depth());
        EXPECT_EQ(depths, c.depths);
        EXPECT_EQ(controller->rows()[c.row].blockType(), c.type);
        EXPECT_EQ(controller->rows()[c.row].blockStyle().list(), c.list);
        controller->undo();
        // The comparison is with the export of an untouched controller, not with the input blocks,
        // so whatever loading does to the blocks counts on both sides.
        EXPECT_EQ(controller->exportBlocks(), controllerOf(c.blocks)->exportBlocks());
    }
}

TEST(EditorTriggers, BackspaceAtAMarkerRemovesItBeforeJoiningRows)
{
    for (const CreatorIdeaDocumentBlock &item : {listBlock(u"iki"_s, DocumentListStyle::numbered), todoBlock(u"iki"_s)}) {
        SCOPED_TRACE(item.blockType == CreatorIdeaBlockType::todo ? "todo" : "numbered");
        auto controller = controllerOf({paragraph(u"bir"_s), item});
        // In "bir\niki" offset 4 is the start of the second row, right after the newline at 3.
        controller->setSelection(EditorTextSelection::collapsed(4));
        // The value sent lacks the newline, so it reads "biriki". The controller must take that as
        // a request to drop the marker, and put the newline and the caret back. With no marker
        // left, the identical second edit joins the rows.
        pressBackspace(*controller);
        EXPECT_EQ(titles(*controller), (QStringList{u"bir"_s, u"iki"_s}));
        EXPECT_FALSE(controller->rows()[1].isTodo());
        EXPECT_EQ(controller->rows()[1].blockStyle().list(), DocumentListStyle::none);
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(4));
        pressBackspace(*controller);
        EXPECT_EQ(titles(*controller), (QStringList{u"biriki"_s}));
    }
}

TEST(EditorListMarkers, ParsesBulletsAndNumbers)
{
    // A marker holds its style, its length with the blank after it, and its number if it has one:
    // "10) " gives 4 and 10. A task box is no list marker, nor are ten digits or a number without
    // a following blank.
    const std::pair<QString, std::optional<EditorListMarker>> cases[] = {
        {u"- [x] iş"_s, std::nullopt},
        {u"* madde"_s, EditorListMarker{DocumentListStyle::bullet, 2, std::nullopt}},
        {u"\u2022 madde"_s, EditorListMarker{DocumentListStyle::bullet, 2, std::nullopt}},
        {u"10) on"_s, EditorListMarker{DocumentListStyle::numbered, 4, 10}},
        {u"1234567890. çok"_s, std::nullopt},
        {u"3.x"_s, std::nullopt},
        {u"metin"_s, std::nullopt},
    };
    for (const auto &[line, marker] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(parseEditorListMarker(line), marker);
    }
}

TEST(EditorListMarkers, PastedListLinesBecomeCellListLines)
{
    // A run of numbers counts on from its first one, so 3 and 7 become 3 and 4. A bullet line ends
    // the run: after it 7 starts a new one, and "1) d" becomes "8. d". Indentation and carriage
    // returns go only when there is a list line to rewrite.
    const std::pair<QString, QString> cases[] = {
        {u"3. a\n7. b\nc"_s, u"3. a\n4. b\nc"_s},
        {u"3. a\n- b\n7. c\n1) d"_s, u"3. a\n\u2022 b\n7. c\n8. d"_s},
        {u"  + x\r\ny"_s, u"\u2022 x\ny"_s},
        {u"düz\r\nmetin"_s, u"düz\r\nmetin"_s}, // nothing changed: returned as it came
    };
    for (const auto &[pasted, expected] : cases) {
        SCOPED_TRACE(pasted.toStdString());
        EXPECT_EQ(editorCellTextFromPastedLists(pasted), expected);
    }
    // Position decides: offset 1 in "ab" is in mid-line and the paste stays literal, while offset
    // 2 in "a\n" starts a line, where "- " becomes a bullet.
    EXPECT_EQ(editorCellPasteText(u"ab"_s, 1, u"- x"_s), u"- x"_s);
    EXPECT_EQ(editorCellPasteText(u"a\n"_s, 2, u"- x"_s), u"\u2022 x"_s);
}

// An edit gives the start, the end and the text to put there, with offsets into the original text.
// They are listed from the last line to the first, so applying them in order never shifts an
// offset still to be used.
TEST(EditorListMarkers, ListButtonsToggleEveryLinesMarker)
{
    using Edits = QList<EditorCellListInputEdit>;
    // Every line numbered, even out of order: the button removes the numbers.
    EXPECT_EQ(editorCellListStyleEdits(u"2. a\n1. b"_s, DocumentListStyle::numbered),
              (Edits{{5, 8, u""_s}, {0, 3, u""_s}}));
    EXPECT_EQ(editorCellListStyleEdits(u"a\n\u2022 b\n3. c"_s, DocumentListStyle::numbered),
              (Edits{{2, 4, u"2. "_s}, {0, 0, u"1. "_s}})); // "3. c" has its marker already
    EXPECT_EQ(editorCellListStyleEdits(u"\u2022 a\nb"_s, DocumentListStyle::bullet), (Edits{{4, 4, u"\u2022 "_s}}));
    EXPECT_EQ(editorCellListStyleEdits(u"\u2022 a\nb"_s, DocumentListStyle::none), (Edits{{0, 2, u""_s}}));
}
