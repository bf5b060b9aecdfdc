/*
 * Checks how the controller sets, queries and clears formatting: text marks, heading levels, block
 * and list styles, inline colours and links. A test builds rows with known formats, runs commands
 * and then reads the runs and styles back from the rows or asks the selection queries. Commands
 * and queries act on the current selection, given in offsets of the whole text, so the last
 * setSelection call decides which rows and characters they see.
 */
#include "editor/controller/editor_test_support.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

const auto bold = DocumentTextMark::bold;

// One run from start up to end carries the link; the other inline fields stay unset and the block
// style is the default.
DocumentTextStyle linkedStyle(int start, int end, const QString &link)
{
    return DocumentTextStyle(DocumentBlockStyle(), {{start, end, DocumentInlineStyle({}, {}, {}, link)}});
}

} // namespace

TEST(EditorFormatting, ToggleMarkSetsItOverTheWholeRangeThenClearsIt)
{
    CreatorIdeaDocumentBlock first = paragraph(u"abcd"_s);
    first.textFormat = DocumentTextFormat(0, {{0, 3, kBold}}); // "d" is not bold
    auto controller = controllerOf({first, paragraph(u"ef"_s), paragraph(u"gh"_s)});
    // The rows start at 0, 5 and 8, so 2 to 7 covers "cd", the line break and "ef". Since "d" is
    // plain, the first toggle sets the mark everywhere instead of clearing it.
    controller->setSelection(EditorTextSelection::range(2, 7)); // "cd\nef", ending at the start of "gh"
    EXPECT_FALSE(controller->selectionHasMark(bold));
    controller->toggleTextMark(bold);
    // The bold added over "cd" merges with the old run over "abc" into a single run.
    EXPECT_EQ(controller->rows()[0].textFormat().runs(), (QList<DocumentTextRun>{{0, 4, kBold}}));
    EXPECT_EQ(controller->rows()[1].textFormat().runs(), (QList<DocumentTextRun>{{0, 2, kBold}}));
    EXPECT_TRUE(controller->rows()[2].textFormat().runs().isEmpty()); // touched only at its edge
    EXPECT_TRUE(controller->selectionHasMark(bold));
    controller->toggleTextMark(bold);
    // Clearing removes the mark from the whole selection, so "c" loses even the bold it had before
    // the first toggle.
    EXPECT_EQ(controller->rows()[0].textFormat().runs(), (QList<DocumentTextRun>{{0, 2, kBold}}));
    EXPECT_TRUE(controller->rows()[1].textFormat().runs().isEmpty());
    controller->undo();
    EXPECT_TRUE(controller->selectionHasMark(bold));

    const int revision = controller->revision();
    controller->setSelection(EditorTextSelection::collapsed(1));
    controller->toggleTextMark(bold); // a caret sets nothing
    EXPECT_EQ(controller->revision(), revision);
}

TEST(EditorFormatting, CaretMarkQueryReadsTheCharacterBeforeIt)
{
    CreatorIdeaDocumentBlock boldRow = paragraph(u"ab"_s);
    boldRow.textFormat = DocumentTextFormat(0, {{0, 2, kBold}});
    auto controller = controllerOf({boldRow, boldRow});
    // In "ab\nab" caret 0 has no character before it and answers with the first one, while caret 3
    // opens the second row behind the line break and answers false.
    const std::pair<int, bool> cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, true}};
    for (const auto &[caret, expected] : cases) {
        SCOPED_TRACE(caret);
        controller->setSelection(EditorTextSelection::collapsed(caret));
        EXPECT_EQ(controller->selectionHasMark(bold), expected);
    }
}

TEST(EditorFormatting, HeadingAndBlockStylesApplyToRowsAndTableCaptions)
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs({u"a"_s, u"tablo"_s});
    blocks[1].table = table(u"t"_s);
    auto controller = controllerOf(blocks);
    // The text "a\ntablo" is 7 units long, so this takes in both rows.
    controller->setSelection(EditorTextSelection::range(0, 7));
    controller->setHeadingLevel(2);
    EXPECT_EQ(controller->selectionHeadingLevel(), 2);
    EXPECT_EQ(controller->rows()[1].textFormat().headingLevel(), 2);
    EXPECT_THROW(controller->setHeadingLevel(4), FormatError);
    controller->applyBlockStyle(
        [](const DocumentBlockStyle &block) { return block.copyWith({.alignment = DocumentAlignment::center}); });
    ASSERT_TRUE(controller->selectionBlockStyle());
    EXPECT_EQ(controller->selectionBlockStyle()->alignment(), DocumentAlignment::center);
    EXPECT_THROW(controller->applyBlockStyle(
                     [](const DocumentBlockStyle &block) { return block.copyWith({.spaceBefore = 999}); }),
                 FormatError);
    // Resets the first row alone; with levels 0 and 2 in one selection there is no single answer.
    controller->setSelection(EditorTextSelection::collapsed(0));
    controller->setHeadingLevel(0);
    controller->setSelection(EditorTextSelection::range(0, 7));
    EXPECT_EQ(controller->selectionHeadingLevel(), std::nullopt);
}

TEST(EditorFormatting, ListStylesConvertTodosButBlockStylesNever)
{
    CreatorIdeaDocumentBlock todo = paragraph(u"iş"_s);
    todo.blockType = CreatorIdeaBlockType::todo;
    todo.isCompleted = true;
    struct Case {
        const char *name;
        std::function<void(EditorDocumentController &)> command;
        bool staysTodo;
    };
    const Case cases[] = {
        {"bullet", [](EditorDocumentController &c) { c.setListStyle(DocumentListStyle::bullet); }, false},
        {"none", [](EditorDocumentController &c) { c.setListStyle(DocumentListStyle::none); }, true},
        {"block style with a list",
         [](EditorDocumentController &c) {
             c.applyBlockStyle([](const DocumentBlockStyle &b) { return b.copyWith({.list = DocumentListStyle::bullet}); });
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf({todo});
        c.command(*controller);
        EXPECT_EQ(controller->rows()[0].isTodo(), c.staysTodo);
        EXPECT_EQ(controller->rows()[0].isCompleted(), c.staysTodo);
    }
}

TEST(EditorFormatting, InlineStylesAndLinks)
{
    CreatorIdeaDocumentBlock row = paragraph(u"bak buraya"_s);
    row.textFormat = DocumentTextFormat(0, {}, linkedStyle(4, 10, u"https://example.com"_s));
    auto controller = controllerOf({row});
    // A caret takes the link on either side of it, so both edges of the word at 4 to 10 count; a
    // range needs the link over all of it.
    const std::pair<EditorTextSelection, std::optional<QString>> links[] = {
        {EditorTextSelection::collapsed(10), u"https://example.com"_s}, // the end of the linked word
        {EditorTextSelection::collapsed(4), u"https://example.com"_s},  // just before it
        {EditorTextSelection::collapsed(2), std::nullopt},
        {EditorTextSelection::range(4, 10), u"https://example.com"_s},
        {EditorTextSelection::range(2, 10), std::nullopt}, // partly linked
    };
    for (const auto &[selection, link] : links) {
        SCOPED_TRACE(selection.baseOffset * 100 + selection.extentOffset);
        controller->setSelection(selection);
        EXPECT_EQ(controller->selectionLink(), link);
    }

    controller->setSelection(EditorTextSelection::collapsed(5));
    EXPECT_EQ(controller->selectionInlineStyle(), std::nullopt); // nothing for a caret
    controller->setSelection(EditorTextSelection::range(0, 3));
    controller->applyInlineStyle([](const DocumentInlineStyle &s) { return s.copyWith({.color = 0xFF112233}); });
    EXPECT_EQ(controller->selectionInlineStyle()->color(), 0xFF112233);
    // Crosses the coloured "bak", the bare space at 3 and the first letters of the link, so no
    // single style fits.
    controller->setSelection(EditorTextSelection::range(0, 6));
    EXPECT_EQ(controller->selectionInlineStyle(), std::nullopt); // two different pieces
}

TEST(EditorFormatting, ClearFormattingResetsRowsAndRemovesStylesOfTheSelectedPart)
{
    CreatorIdeaDocumentBlock row = paragraph(u"abcd"_s);
    row.blockType = CreatorIdeaBlockType::todo;
    row.textFormat = DocumentTextFormat(
        1, {{0, 4, kBold}},
        DocumentTextStyle(DocumentBlockStyle().copyWith({.quote = true}), {{0, 4, DocumentInlineStyle(0xFF000000, {}, {}, {})}}));
    auto caret = controllerOf({row});
    // A caret resets what belongs to the row, its heading level and block style; character runs
    // need a selected range.
    caret->clearTextFormatting();
    EXPECT_EQ(caret->rows()[0].textFormat().headingLevel(), 0);
    EXPECT_EQ(caret->rows()[0].blockStyle(), DocumentBlockStyle());
    EXPECT_EQ(caret->rows()[0].textFormat().runs().size(), 1); // marks and colours stay for a caret
    EXPECT_EQ(caret->rows()[0].textFormat().style().runs().size(), 1);
    EXPECT_TRUE(caret->rows()[0].isTodo());

    auto ranged = controllerOf({row});
    ranged->setSelection(EditorTextSelection::range(1, 3));
    // Cutting 1 to 3 out of the runs over 0 to 4 leaves two pieces of each, 0 to 1 and 3 to 4.
    ranged->clearTextFormatting();
    EXPECT_EQ(ranged->rows()[0].textFormat().runs(), (QList<DocumentTextRun>{{0, 1, kBold}, {3, 4, kBold}}));
    EXPECT_EQ(ranged->rows()[0].textFormat().style().runs().size(), 2);
}
