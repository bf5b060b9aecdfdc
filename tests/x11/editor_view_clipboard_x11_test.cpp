/*
 * Sends copy, cut and paste keys to an editor view and checks the result from both ends: xclip
 * sees the formats offered to other programs, and the controller shows the rows and marks left in
 * the document. Every test builds its own view over the fixture's clipboard, and settles between a
 * clipboard change and the next read of it.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/view/editing_view_fixture.h"

#include "x11_clipboard_fixture.h"

#include <QClipboard>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::x11_test;

namespace orvel::x11_test {

// The editor view's clipboard keys over the system clipboard of the X server.
class X11EditorView : public X11Clipboard {
protected:
    void SetUp() override
    {
        X11Clipboard::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to ask before
        // it loads fonts.
        if (!IsSkipped())
            ensureEditorDocumentFontsLoaded();
    }

    // "bir kalın söz" with "kalın" (4 to 9) bold, in a view that holds the focus.
    std::unique_ptr<view_test::EditingView> boldWord()
    {
        // The bold range is part of the block from the start, so no selection or key press is
        // needed to make it.
        const CreatorIdeaDocumentBlock block{.title = s("bir kalın söz"),
                                             .textFormat = DocumentTextFormat(0, {{4, 9, 1}})};
        return std::make_unique<view_test::EditingView>(QList<CreatorIdeaDocumentBlock>{block}, nullptr,
                                                        QSize(600, 300), &clipboard);
    }
    QString xclipText(const char *target)
    {
        return QString::fromUtf8(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QString::fromLatin1(target)}));
    }
};

} // namespace orvel::x11_test

TEST_F(X11EditorView, ACopyOfABoldWordOffersItsHtmlAndMarkdownText)
{
    const auto f = boldWord();
    // boldWord() selects nothing, so the word is selected here before the copy.
    f->select(4, 9);
    f->press(Qt::Key_C, Qt::ControlModifier);
    settle();
    EXPECT_EQ(xclipText("UTF8_STRING"), s("kalın"));
    const QString html = xclipText("text/html");
    EXPECT_TRUE(html.contains(s("data-orvel-starts-at-line-start=\"false\""))) << html.toStdString();
    // Decoding the offered HTML must give back the very fragment still selected, so no text or
    // mark is lost on the way out.
    EXPECT_EQ(EditorClipboardHtmlCodec::decode(html), f->controller().selectedClipboardFragment());
}

TEST_F(X11EditorView, ACutOfPlainTextOffersNoHtml)
{
    const auto f = boldWord();
    f->select(0, 3);
    f->press(Qt::Key_X, Qt::ControlModifier);
    settle();
    EXPECT_EQ(xclipText("UTF8_STRING"), s("bir"));
    EXPECT_FALSE(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("TARGETS")}).contains("text/html"));
    EXPECT_EQ(f->controller().rows()[0].title(), s(" kalın söz"));
}

TEST_F(X11EditorView, PasteTakesWhatAnotherProgramPutThereAndSaysWhenNothingIs)
{
    const auto f = boldWord();
    xclip({QStringLiteral("-i"), QStringLiteral("-t"), QStringLiteral("text/html")},
          "<ul><li>S\xc3\xbct</li><li><b>Ekmek</b></li></ul>");
    settle();
    f->select(13, 13);
    f->press(Qt::Key_V, Qt::ControlModifier);
    const EditorRowList &rows = f->controller().rows();
    // The size is asserted first because the lines below index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title(), s("bir kalın sözSüt"));
    EXPECT_EQ(rows[1].title(), s("Ekmek"));
    // "Ekmek" has five letters, so 0 to 5 asks for bold over the whole item.
    EXPECT_TRUE(rows[1].textFormat().hasMark(0, 5, DocumentTextMark::bold));

    // The clipboard still holds the list until it is cleared, and the second paste must find it
    // empty to give the message.
    QGuiApplication::clipboard()->clear();
    settle();
    f->press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f->messages, QStringList{s("Pano boş.")});
}
