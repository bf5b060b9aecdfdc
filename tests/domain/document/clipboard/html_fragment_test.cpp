#include "domain/document/clipboard/editor_clipboard_html_codec.h"
#include "domain/document/clipboard/html_fragment.h"

#include "clipboard_test_support.h"

#include <QElapsedTimer>

using namespace orvel;
using namespace orvel::clipboard_test;
using document_test::thrownMessage;

namespace {

int nesting(const char *html) { return scanHtmlMarkup(QByteArray(html), 1000, 1000).deepestNesting; }

QString repeated(const char *piece, int count) { return q(piece).repeated(count); }

// One tag carrying `count` distinct attributes.
QString tagWithAttributes(int count)
{
    QString tag = q("<p");
    for (int i = 0; i < count; ++i)
        tag += q(" a") + QString::number(i);
    return tag + q(">x</p>");
}

// The decoder's refusal, or "" when it reads the HTML.
QString decodeOutcome(const QString &html)
{
    try {
        EditorClipboardHtmlCodec::decode(html);
        return {};
    } catch (const FormatError &error) {
        return error.message();
    }
}

} // namespace

TEST(HtmlNestingScan, FollowsTheParserThroughMarkupThatHidesOrClosesTags)
{
    struct Case {
        const char *name;
        const char *html;
        int depth;
    };
    const Case cases[] = {
        {"nested elements", "<div><span><b>x</b></span></div>", 3},
        {"void and closed elements", "<p>a<br><img src=x></p><p>b</p>", 1},
        {"implied paragraph ends", "<p>a<p>b<div>c</div>", 1},
        {"implied item ends", "<ul><li>a<li><b>b</b><li>c</ul>", 3},
        {"implied cell ends", "<table><tr><td>a<td><p>b<tr><td>c</table>", 5},
        {"implied sections and rows", "<table><td>a</table>", 4},
        {"tags inside a comment", "<!-- <div><div> --><p>x</p>", 1},
        {"an empty comment", "<!--><div>x</div>", 1},
        {"a quoted '>' in an attribute", "<div title=\"a>b<div>\">x</div>", 1},
        {"a quote inside a name is no quote", "<div a\"b><div>x\"</div></div>", 2},
        {"raw text closed in capitals", "<script><div></SCRIPT><div><div>", 2},
        {"self-closing tags in SVG", "<svg><path/><path/><g><path/></g></svg>", 2},
        {"self-closing HTML tags stay open", "<div/><div/><div/>", 3},
        {"HTML tags in SVG count as open", "<svg><g><div/><div/>", 4},
        {"end tags do not close through blocks", "<span><div></span><span><div></span>", 4},
        {"formatting reopened after an implied close", "<p><b a=1></p><p><b a=2></p><p><b a=3></p><p>x", 4},
        {"at most three identical formatting entries", "<p><b></p><p><b></p><p><b></p><p><b></p><p><b></p><p>x", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nesting(c.html), c.depth);
    }
}

TEST(EditorClipboardHtmlDecoder, RefusesNestingFarBeyondTheLimitBeforeParsing)
{
    // Each builds a tree hundreds of thousands of levels deep if parsed; none may be.
    const QString attacks[] = {
        repeated("<div>", 400000),
        repeated("<span>", 340000),
        repeated("<b><div></b>", 170000),
        repeated("<span><div></span>", 110000),
        repeated("<table><tr><td>", 130000),
        repeated("<svg><div/>", 180000),
        [] {
            QString html;
            for (int i = 0; html.size() < 2000000; ++i)
                html += q("<p><b x=") + QString::number(i) + q("></p>");
            return html;
        }(),
    };
    for (const QString &html : attacks) {
        SCOPED_TRACE(html.left(40).toStdString());
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(thrownMessage<FormatError>([&] { EditorClipboardHtmlCodec::decode(html); }),
                  q("Pano HTML derinlik sınırı aşıldı."));
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

TEST(EditorClipboardHtmlDecoder, ReadsLongShallowHtmlThatOmitsItsEndTags)
{
    struct Case {
        const char *name;
        QString html;
        qsizetype rows;
    };
    const Case cases[] = {
        {"items", q("<ul>") + repeated("<li>x", 5000), 5000},
        {"paragraphs with bold text", repeated("<p><b>x", 3000), 3000},
        {"cells", q("<table>") + repeated("<tr><td>a<td>b", 5000), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(c.html);
        ASSERT_TRUE(fragment.has_value());
        EXPECT_EQ(fragment->rows().size(), c.rows);
    }
}

TEST(HtmlFragment, GivesUpAParseThatOutgrowsItsMemoryBudget)
{
    const QByteArray html = repeated("<p>abc</p>", 20000).toUtf8();
    EXPECT_EQ(thrownMessage<FormatError>([&] { HtmlFragment(html, 64 * 1024); }), q("Pano düğüm sınırı aşıldı."));
    const HtmlFragment fragment(html);
    ASSERT_EQ(fragment.root().childCount(), 20000);
    EXPECT_EQ(fragment.root().child(0).localName(), q("p"));
    EXPECT_EQ(fragment.root().child(0).child(0).text(), q("abc"));
}

TEST(EditorClipboardHtmlDecoder, RefusesATagWithMoreAttributesThanAnyPageWrites)
{
    EXPECT_EQ(decodeOutcome(tagWithAttributes(HtmlFragment::kMaxAttributesPerTag)), QString());
    EXPECT_EQ(decodeOutcome(tagWithAttributes(HtmlFragment::kMaxAttributesPerTag + 1)), q("Pano düğüm sınırı aşıldı."));
    // The count is per tag: many tags at the limit are no more than many tags.
    EXPECT_EQ(decodeOutcome(tagWithAttributes(HtmlFragment::kMaxAttributesPerTag).repeated(20)), QString());
}

// Each of these once held the window for seconds to minutes before any limit refused it.
TEST(EditorClipboardHtmlDecoder, AnswersAnyPasteOfTwoMegabytesWithinTwoSeconds)
{
    const auto fill = [](const QString &piece) { return piece.repeated(2000000 / piece.size()); };
    struct Case {
        const char *name;
        QString html;
        const char *outcome;
    };
    const Case cases[] = {
        {"empty comments", fill(q("<!---->")), "Pano düğüm sınırı aşıldı."},
        {"comments with dashes", fill(q("<!-- - -- -->")), "Pano düğüm sınırı aşıldı."},
        {"one comment left open", q("<p>a</p><!--") + fill(q("-!")), ""},
        {"a tag with 100000 attributes", tagWithAttributes(100000), "Pano düğüm sınırı aşıldı."},
        {"tags at the attribute limit", fill(tagWithAttributes(HtmlFragment::kMaxAttributesPerTag)), ""},
        {"one long paragraph", q("<p>") + fill(q("abc ")), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(decodeOutcome(c.html), q(c.outcome));
        EXPECT_LT(timer.elapsed(), 2000);
    }
}
