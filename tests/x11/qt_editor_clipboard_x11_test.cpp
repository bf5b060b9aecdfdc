/*
 * Tests the clipboard against a real X server, with xclip as the other program. One test writes an
 * encoded selection through the fixture's clipboard and reads it back with xclip; the other two
 * have xclip fill the selection and read it through the fixture's clipboard. A settle() follows
 * each write, so that pending X events are handled before the other side is asked.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "x11_clipboard_fixture.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::x11_test;

namespace {

using orvel::x11_test::s;

EditorClipboardFragment copiedSelection()
{
    // The run starts at 0 and spans four characters, which is "Spor" in the row that uses it.
    const DocumentTextFormat bold(0, {{0, 4, 1}});
    return EditorClipboardFragment(
        {EditorClipboardRow(DocumentTextFormat(2), s("Haftalık plan")),
         EditorClipboardRow(bold, s("Spor & yürüyüş"), {.blockType = CreatorIdeaBlockType::todo, .depth = 1})});
}

} // namespace

TEST_F(X11Clipboard, ACopyOffersTheEncodersHtmlAndThePlainText)
{
    const EditorClipboardFragment fragment = copiedSelection();
    // The expected HTML comes from the encoder itself, so this test checks that the markup arrives
    // unchanged, not what the markup is.
    const QString html = EditorClipboardHtmlCodec::encode(fragment);
    const QString text = fragment.toPlainText(true);
    ASSERT_TRUE(clipboard.write({.text = text, .html = html, .htmlAvailable = true}));
    settle();

    const QList<QByteArray> targets = xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("TARGETS")}).split('\n');
    EXPECT_TRUE(targets.contains("text/html"));
    EXPECT_TRUE(targets.contains("UTF8_STRING"));
    EXPECT_EQ(QString::fromUtf8(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("text/html")})), html);
    // The row at depth 1 gains two spaces of indent and an open checkbox, and "&" stays a bare
    // character here.
    EXPECT_EQ(QString::fromUtf8(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("UTF8_STRING")})),
              s("Haftalık plan\n  - [ ] Spor & yürüyüş"));
}

TEST_F(X11Clipboard, HtmlPutThereByAnotherProgramPastesAsRows)
{
    const QByteArray html = "<h1>Alışveriş</h1><ul><li>Süt</li><li><b>Ekmek</b></li></ul>";
    xclip({QStringLiteral("-i"), QStringLiteral("-t"), QStringLiteral("text/html")}, html);
    settle();

    const EditorClipboardData data = clipboard.read();
    EXPECT_TRUE(data.htmlAvailable);
    ASSERT_TRUE(data.html.has_value());
    const std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(*data.html);
    ASSERT_TRUE(fragment.has_value());
    // One heading and two list items make three rows; the assertion also guards the indexing
    // below.
    ASSERT_EQ(fragment->rows().size(), 3);
    EXPECT_EQ(fragment->rows()[0].title(), s("Alışveriş"));
    EXPECT_EQ(fragment->rows()[0].textFormat().headingLevel(), 1);
    EXPECT_EQ(fragment->rows()[2].title(), s("Ekmek"));
    EXPECT_EQ(fragment->rows()[2].textFormat().style().block().list(), DocumentListStyle::bullet);
    EXPECT_EQ(fragment->rows()[2].textFormat().runs(), QList<DocumentTextRun>({{0, 5, 1}}));
}

TEST_F(X11Clipboard, PlainTextFromAnotherProgramReadsWithoutHtml)
{
    xclip({QStringLiteral("-i")}, QByteArray("satır 1\nsatır 2"));
    settle();
    const EditorClipboardData data = clipboard.read();
    EXPECT_EQ(data.text, s("satır 1\nsatır 2"));
    EXPECT_FALSE(data.htmlAvailable);
    // Missing HTML must read as no value, which differs from an empty string.
    EXPECT_EQ(data.html, std::nullopt);
}
