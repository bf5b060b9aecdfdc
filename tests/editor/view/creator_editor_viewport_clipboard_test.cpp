#include "domain/document/clipboard/editor_clipboard_html_codec.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editing_view_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// "bir kalın söz" with "kalın" (4 to 9) bold.
QList<CreatorIdeaDocumentBlock> boldWord()
{
    return {pdf_test::formatted(u"bir kalın söz"_s, DocumentTextFormat(0, {{4, 9, 1}}))};
}

} // namespace

TEST(CreatorEditorViewportClipboard, ACopyOfABoldWordOffersHtmlWithItsMetadataAndMarkdownText)
{
    EditingView f(boldWord());
    f.select(4, 9);
    f.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.memory.storedText, u"kalın"_s);
    ASSERT_TRUE(f.memory.storedHtml);
    EXPECT_TRUE(f.memory.storedHtml->contains(u"data-orvel-starts-at-line-start=\"false\""_s));
    EXPECT_TRUE(f.memory.storedHtml->contains(u"data-orvel-ends-at-line-end=\"false\""_s));
    // The controller's fragment is read from the current selection, so this comparison needs 4 to
    // 9 to be still selected after the copy.
    EXPECT_EQ(EditorClipboardHtmlCodec::decode(*f.memory.storedHtml), f.controller().selectedClipboardFragment());
    EXPECT_TRUE(f.view->hasFocus());

    // Pasted back at the end, the word keeps its mark.
    f.select(13, 13);
    f.press(Qt::Key_V, Qt::ControlModifier);
    // The row is 13 long, so the pasted five letters take 13 to 18, the range checked for bold
    // below.
    EXPECT_EQ(f.controller().rows()[0].title(), u"bir kalın sözkalın"_s);
    EXPECT_TRUE(f.controller().rows()[0].textFormat().hasMark(13, 18, DocumentTextMark::bold));
}

TEST(CreatorEditorViewportClipboard, ACutOfPlainTextOffersNoHtml)
{
    EditingView f(boldWord());
    f.select(0, 3);
    f.press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.memory.storedText, u"bir"_s);
    // Offsets 0 to 3 lie before the bold range, so the cut text has no mark to carry.
    EXPECT_EQ(f.memory.storedHtml, std::nullopt);
    EXPECT_EQ(f.controller().rows()[0].title(), u" kalın söz"_s);
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(CreatorEditorViewportClipboard, APasteFromAnEmptyClipboardSaysSo)
{
    EditingView f(boldWord());
    f.select(3, 3);
    f.press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.messages, QStringList{u"Pano boş."_s});
    EXPECT_EQ(f.controller().rows()[0].title(), u"bir kalın söz"_s);
}
