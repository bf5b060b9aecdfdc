/*
 * Presses the editor's copy, cut and paste keys on a scripted fixture and lets xclip act as the
 * other program, reading what was copied or supplying what is pasted. Each test settles after the
 * clipboard changes and before the other side reads it.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"
#include "editor/actions/scripted_action_host.h"

#include "x11_clipboard_fixture.h"

#include <QClipboard>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::x11_test;

namespace orvel::x11_test {

// The editor's clipboard keys over the system clipboard of the X server.
class X11EditorClipboard : public X11Clipboard {
protected:
    // "bir kalın söz" with "kalın" (4 to 9) bold.
    std::unique_ptr<actions_test::ActionsFixture> column()
    {
        auto fixture = std::make_unique<actions_test::ActionsFixture>(QStringList{s("bir kalın söz")});
        fixture->host.systemClipboard = &clipboard;
        // The end is exclusive: "bir " fills 0 to 3 and "kalın" 4 to 8. The selection stays after
        // the toggle, so the copy test can press its key at once.
        fixture->select(4, 9);
        fixture->controller->toggleTextMark(DocumentTextMark::bold);
        return fixture;
    }
    QString xclipText(const char *target)
    {
        return QString::fromUtf8(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QString::fromLatin1(target)}));
    }
};

} // namespace orvel::x11_test

TEST_F(X11EditorClipboard, ACopyOfABoldWordOffersItsHtmlAndMarkdownText)
{
    auto f = column();
    f->press(Qt::Key_C, Qt::ControlModifier);
    settle();
    EXPECT_EQ(xclipText("UTF8_STRING"), s("kalın"));
    const QString html = xclipText("text/html");
    // The copy starts at offset 4, inside the line, hence false.
    EXPECT_TRUE(html.contains(s("data-orvel-starts-at-line-start=\"false\""))) << html.toStdString();
    EXPECT_EQ(EditorClipboardHtmlCodec::decode(html), f->controller->selectedClipboardFragment());
}

TEST_F(X11EditorClipboard, ACutOfPlainTextOffersNoHtml)
{
    auto f = column();
    // Offsets 0 to 3 hold only "bir", clear of the bold word.
    f->select(0, 3);
    f->press(Qt::Key_X, Qt::ControlModifier);
    settle();
    EXPECT_EQ(xclipText("UTF8_STRING"), s("bir"));
    EXPECT_FALSE(xclip({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("TARGETS")}).contains("text/html"));
    EXPECT_EQ(f->controller->rows()[0].title(), s(" kalın söz"));
}

TEST_F(X11EditorClipboard, PasteTakesWhatAnotherProgramPutThere)
{
    auto f = column();
    xclip({QStringLiteral("-i"), QStringLiteral("-t"), QStringLiteral("text/html")},
          "<ul><li>S\xc3\xbct</li><li><b>Ekmek</b></li></ul>");
    settle();
    // 13 is the end of the text (3 + 1 + 5 + 1 + 3), so the first list item joins this row and the
    // second gets its own.
    f->select(13, 13);
    f->press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor_test::titles(*f->controller), (QStringList{s("bir kalın sözSüt"), s("Ekmek")}));
    EXPECT_TRUE(f->controller->rows()[1].textFormat().hasMark(0, 5, DocumentTextMark::bold));

    QGuiApplication::clipboard()->clear();
    settle();
    f->press(Qt::Key_V, Qt::ControlModifier);
    // Exactly one message also shows that the earlier paste reported nothing.
    EXPECT_EQ(f->host.messages, QStringList{s("Pano boş.")});
}
