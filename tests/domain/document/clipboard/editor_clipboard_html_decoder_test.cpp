/*
 * Checks how clipboard HTML becomes a fragment. Fragments are first encoded and decoded again and
 * must come back equal. Handwritten HTML then covers what the encoder would not produce: oversized
 * or deeply nested input, bad metadata, loose inline text, hidden elements and CSS from elsewhere.
 * Three outcomes are kept apart: a fragment, an empty optional when nothing usable was found, and
 * a FormatError when a limit or a metadata rule is broken.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "clipboard_test_support.h"

using namespace orvel;
using namespace orvel::clipboard_test;
using document_test::thrownMessage;

namespace {

std::optional<EditorClipboardFragment> decoded(const QString &html) { return EditorClipboardHtmlCodec::decode(html); }

// Opens the tag the given number of times around the content and closes it as often, so the number
// of levels is the exact nesting depth of the content.
QString nested(int levels, const char *tag, const char *content = "x")
{
    QString html;
    for (int i = 0; i < levels; ++i)
        html += q("<") + q(tag) + q(">");
    html += q(content);
    for (int i = 0; i < levels; ++i)
        html += q("</") + q(tag) + q(">");
    return html;
}

QStringList titles(const EditorClipboardFragment &fragment)
{
    QStringList result;
    for (const EditorClipboardRow &row : fragment.rows())
        result << row.title();
    return result;
}

const DocumentInlineStyle kLink({}, {}, {}, q("https://example.com/a"));

} // namespace

TEST(EditorClipboardHtmlDecoder, ReadsBackWhatTheEncoderWrote)
{
    // The marks change at offset 3 and the inline styles at offset 2, so "ab cd" must be cut at
    // both places when written, and the pieces must be joined again into the same runs when read.
    const DocumentTextFormat rich(0, {{0, 3, 1}, {3, 5, 2 | 4}},
                                  DocumentTextStyle(DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::center,
                                                                       1.5, 6, 12),
                                                    {{0, 2, kLink}, {2, 5, DocumentInlineStyle(0x80112233, 0xFFFFFF00, 18.5, {})}}));
    // Puts a heading, a mark, a numbered list, a quote and a link into one table cell, so that all
    // of them have to survive together.
    const DocumentTextFormat cellFormat(3, {{0, 1, 8}}, DocumentTextStyle(listStyle(DocumentListStyle::numbered, true),
                                                                          {{1, 2, kLink}}));
    // The cells also hold an inner line feed, an empty text and spaces at both ends, which
    // ordinary HTML white space rules would collapse or trim.
    const EditorClipboardTable richTable(true, {{cell("Ad"), cell("Not")}, {cell("a b", cellFormat), cell("")},
                                                {cell("line\nnext", DocumentTextFormat(0, {}, DocumentTextStyle(
                                                               DocumentBlockStyle().copyWith({.alignment = DocumentAlignment::end})))),
                                                 cell("  spaced  ")}});
    struct Case {
        const char *name;
        EditorClipboardFragment fragment;
    };
    // The list case jumps from depth 1 to 3 and back, which nesting alone cannot express, so the
    // depth metadata must carry it. To-dos keep their depth, completed state and list style in the
    // same way.
    const Case cases[] = {
        {"headings", EditorClipboardFragment({paragraph("Bir", 0, DocumentTextFormat(1)), paragraph("İki", 0, DocumentTextFormat(3))})},
        {"nested lists with numbering",
         EditorClipboardFragment({numbered("a"), numbered("b", 1), bullet("c", 3), numbered("d", 1), numbered("e")})},
        {"quotes inside and outside lists",
         EditorClipboardFragment({paragraph("q", 0, styled(DocumentBlockStyle().copyWith({.quote = true}))),
                                  paragraph("lq", 1, styled(listStyle(DocumentListStyle::bullet, true)))})},
        {"to-dos with list styles and depths",
         EditorClipboardFragment({todo("a"), todo("b", true, 2), todo("c", false, 1, styled(listStyle(DocumentListStyle::numbered)))})},
        {"empty rows between text", EditorClipboardFragment({paragraph("a"), paragraph(""), paragraph("", 2), paragraph("b")})},
        {"links, marks and inline styles", EditorClipboardFragment({paragraph("ab cd", 0, rich)})},
        {"white space kept", EditorClipboardFragment({paragraph("  a  \t b ")})},
        {"tables with captions and cell forms",
         EditorClipboardFragment({tableRow(richTable, "Tablo", 1, DocumentTextFormat(2, {{0, 1, 1}})),
                                  tableRow(plainTable({{"x", "y"}}))})},
        {"both boundary flags", EditorClipboardFragment({paragraph("tail"), paragraph("head")},
                                                        {.startsAtLineStart = false, .endsAtLineEnd = false})},
        {"one partial row", EditorClipboardFragment({paragraph("mid")}, {.startsAtLineStart = false, .endsAtLineEnd = false})},
        {"markup characters", EditorClipboardFragment({paragraph("<b>&amp;\"'</b>")})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = EditorClipboardHtmlCodec::encode(c.fragment);
        // The HTML is added to the failure message because the two fragments alone do not show
        // which side went wrong.
        EXPECT_EQ(decoded(html), c.fragment) << html.toStdString();
    }
    // The one exception to the round trip: a single empty paragraph is valid to encode but decodes
    // to nothing, just as "<p></p>" does.
    EXPECT_EQ(decoded(EditorClipboardHtmlCodec::encode(EditorClipboardFragment({paragraph("")}))), std::nullopt);
}

// Metadata is checked strictly. A number with a sign or leading zeros is malformed, while one that
// is too large, even past 64 bits, is reported as out of range. Depth is checked on inline
// elements too. Inside a list, block and list metadata are not read, so wrong values there do no
// harm. A boundary may be given once in the whole input: a second one fails whether it sits on a
// later or a nested element, and starts-line-start counts as the same start boundary as
// starts-at-line-start.
TEST(EditorClipboardHtmlDecoder, EnforcesItsLimitsAndMetadataRules)
{
    // Each paragraph is two nodes, the element and its text, so 25,000 of them reach the limit of
    // 50,000 exactly.
    const auto paragraphs = [](int count) { return QString(q("<p>a</p>")).repeated(count); };
    struct Case {
        const char *name;
        QString html;
        const char *message; // nullptr: decodes
    };
    // The paragraph tags take 7 bytes, so kMaxBytes - 7 letters fill the size limit and one more
    // breaks it. "<b>a</b>" is two nodes, which makes 25,000 copies 50,000 nodes, and the extra br
    // is one too many. Rows share the limit and its message: 49,999 line feeds after "x" give
    // 50,000 rows from a single text. A hidden element is dropped before its depth is counted, so
    // it may stand below level 256.
    const Case cases[] = {
        {"256 nested elements", nested(256, "div"), nullptr},
        {"257 nested elements", nested(257, "div"), "Pano HTML derinlik sınırı aşıldı."},
        {"257 levels of spans", nested(257, "span"), "Pano HTML derinlik sınırı aşıldı."},
        {"a hidden element past the level is skipped", nested(256, "div", "x<b hidden>y</b>"), nullptr},
        {"2 MiB of HTML", q("<p>") + QString(EditorClipboardHtmlCodec::kMaxBytes - 7, u'a') + q("</p>"), nullptr},
        {"one byte more", q("<p>") + QString(EditorClipboardHtmlCodec::kMaxBytes - 6, u'a') + q("</p>"),
         "Pano HTML boyut sınırı aşıldı."},
        {"50,000 nodes", QString(q("<b>a</b>")).repeated(25000), nullptr},
        {"50,001 nodes", QString(q("<b>a</b>")).repeated(25000) + q("<br>"), "Pano düğüm sınırı aşıldı."},
        {"50,000 rows", q("<pre>x") + QString(49999, u'\n') + q("</pre>"), nullptr},
        {"50,001 rows", q("<pre>x") + QString(50000, u'\n') + q("</pre>"), "Pano düğüm sınırı aşıldı."},
        {"25,000 paragraphs", paragraphs(25000), nullptr},
        {"depth 100000", q("<p data-orvel-depth=\"100000\">a</p>"), nullptr},
        {"depth 100001", q("<p data-orvel-depth=\"100001\">a</p>"), "Pano sayısal metadata sınır dışında."},
        {"a huge depth", q("<p data-orvel-depth=\"99999999999999999999\">a</p>"), "Pano sayısal metadata sınır dışında."},
        {"depth with leading zeros", q("<p data-orvel-depth=\"007\">a</p>"), "Pano sayısal metadata geçersiz."},
        {"depth 00", q("<p data-orvel-depth=\"00\">a</p>"), "Pano sayısal metadata geçersiz."},
        {"signed depth", q("<p data-orvel-depth=\"+1\">a</p>"), "Pano sayısal metadata geçersiz."},
        {"depth on an inline element", q("<span data-orvel-depth=\"01\">a</span>"), "Pano sayısal metadata geçersiz."},
        {"unknown block type", q("<p data-orvel-block=\"note\">a</p>"), "Pano blok türü geçersiz."},
        {"completion of a paragraph", q("<p data-orvel-completed=\"1\">a</p>"), "Pano paragraf tamamlanmış olamaz."},
        {"completion spelled otherwise", q("<p data-orvel-block=\"todo\" data-orvel-completed=\"yes\">a</p>"),
         "Pano mantıksal metadata geçersiz."},
        {"unknown list style", q("<p data-orvel-list=\"dashes\">a</p>"), "Pano liste biçimi geçersiz."},
        {"list metadata inside a list is not read", q("<ul><li data-orvel-list=\"x\" data-orvel-block=\"x\">a</li></ul>"), nullptr},
        {"two start boundaries",
         q("<p data-orvel-starts-at-line-start=\"false\">a</p><p data-orvel-starts-line-start=\"true\">b</p>"),
         "Pano başlangıç sınırı yinelenmiş."},
        {"two end boundaries", q("<p data-orvel-ends-at-line-end=\"0\"><b data-orvel-ends-at-line-end=\"0\">a</b></p>"),
         "Pano bitiş sınırı yinelenmiş."},
        {"boundary spelled otherwise", q("<p data-orvel-ends-at-line-end=\"no\">a</p>"), "Pano mantıksal metadata geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a message must also yield a fragment; not throwing is not enough, since
        // an empty optional would pass unnoticed.
        if (c.message)
            EXPECT_EQ(thrownMessage<FormatError>([&] { decoded(c.html); }), q(c.message));
        else
            EXPECT_NO_THROW(EXPECT_TRUE(decoded(c.html).has_value()));
    }
}

TEST(EditorClipboardHtmlDecoder, ReadsBlocksInlineTextAndWhiteSpace)
{
    struct Case {
        const char *name;
        const char *html;
        QStringList titles; // empty: nothing usable
        // One expected value serves both boundary flags, as none of these inputs is partial on one
        // side only.
        bool wholeLines;
    };
    // Inline content without a block around it is part of a line, so both flags are false; the
    // same text in a paragraph is a whole line. A break always separates two rows, so one at the
    // end leaves an empty row behind it. Text placed directly in a ul is ignored, whereas text
    // beside paragraphs becomes rows. An li without a list and an h4 act as inline elements and
    // open no row.
    const Case cases[] = {
        {"inline text only", "<span>a <b>bold</b></span>", {q("a bold")}, false},
        {"the same in a paragraph", "<p><span>a <b>bold</b></span></p>", {q("a bold")}, true},
        {"one empty paragraph", "<p></p>", {}, false},
        {"white space only", "  \n ", {}, false},
        {"two empty paragraphs", "<p></p><p></p>", {q(""), q("")}, true},
        {"a break splits a paragraph", "<p>a<br><b>b</b></p>", {q("a"), q("b")}, true},
        {"a break at the end leaves an empty row", "<p>a<br></p>", {q("a"), q("")}, true},
        {"collapsed spaces trimmed", "<p>  a \n\n  b  </p>", {q("a b")}, true},
        {"pre keeps spaces and splits lines", "<pre>  a \n b</pre>", {q("  a "), q(" b")}, true},
        {"pre-wrap keeps them too", "<div style=\"white-space: pre-wrap\">x  y</div>", {q("x  y")}, true},
        {"h4 is inline", "<div>a <h4>b</h4> c</div>", {q("a b c")}, true},
        {"li outside a list is inline", "<li>a</li>", {q("a")}, false},
        {"a list of text and spans gives no rows", "<ul>x<span>y</span></ul>", {}, false},
        {"hidden content dropped",
         "<p>a<span hidden>h</span><span aria-hidden=\"TRUE\">i</span><span style=\"display:none\">d</span>"
         "<span style=\"visibility:collapse\">v</span><script>s</script>b</p>",
         {q("ab")}, true},
        {"opacity 0.0 is not hidden", "<p><span style=\"opacity:0.0\">a</span></p>", {q("a")}, true},
        {"text beside blocks becomes rows", "x<p>a</p>y", {q("x"), q("a"), q("y")}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<EditorClipboardFragment> fragment = decoded(q(c.html));
        if (c.titles.isEmpty()) {
            // Having no usable content is not an error, so the result is empty and nothing is
            // thrown.
            EXPECT_EQ(fragment, std::nullopt);
            continue;
        }
        ASSERT_TRUE(fragment.has_value());
        EXPECT_EQ(titles(*fragment), c.titles);
        EXPECT_EQ(fragment->startsAtLineStart(), c.wholeLines);
        EXPECT_EQ(fragment->endsAtLineEnd(), c.wholeLines);
    }
}

TEST(EditorClipboardHtmlDecoder, ReadsMarksAndStylesFromCss)
{
    // Reads the first row's format without checking the result, so the HTML passed in must give at
    // least one row.
    const auto format = [](const char *html) { return decoded(q(html))->rows().first().textFormat(); };
    // 13 is 1 + 4 + 8, the bits for bold, underline and strike-through; the comma between the two
    // decorations does not hinder reading them.
    EXPECT_EQ(format("<span style=\"font-weight:700;text-decoration:underline, line-through\">a</span>").runs(),
              QList<DocumentTextRun>({{0, 1, 13}}));
    // The inner normal weight switches off the bold of the surrounding element, so the run ends
    // after "a".
    EXPECT_EQ(format("<b>a<span style=\"font-weight: normal\">b</span></b>").runs(), QList<DocumentTextRun>({{0, 1, 1}}));
    // A style on the element itself wins over the mark its tag stands for.
    EXPECT_EQ(format("<u style=\"text-decoration:none\">a</u><i style=\"font-style:normal\">b</i>").runs(),
              QList<DocumentTextRun>());
    // Color is inherited in CSS, so unset falls back to the outer red.
    EXPECT_EQ(format("<span style=\"color:red\"><span style=\"color:unset\">a</span></span>").style().runs().first().style.color(),
              0xFFFF0000);
    // For color, initial drops the inherited value. The background is not inherited in CSS, so
    // unset clears it as well and no style run is left.
    EXPECT_EQ(format("<span style=\"color:red;background-color:blue\"><span style=\"color:initial;background-color:unset\">a"
                     "</span></span>")
                  .style()
                  .runs(),
              QList<DocumentStyleRun>());
    // The CSS comment and !important are stripped before the length is read; 12pt is 16 pixels.
    EXPECT_EQ(format("<span style=\"font-size:12pt /* x */ !important\">a</span>").style().runs().first().style.fontSize(), 16.0);
    // A link target that is not accepted is dropped and the text kept, so one bad link does not
    // spoil the paste.
    EXPECT_EQ(format("<a href=\"javascript:alert(1)\">a</a>").style().runs(), QList<DocumentStyleRun>());
    EXPECT_EQ(format("<p style=\"line-height:150%\">a</p>").style().block().lineHeight(), 1.5);
    // A line height in pixels is divided by the font size, 21 / 14 = 1.5, because the block stores
    // a factor.
    EXPECT_EQ(format("<p style=\"font-size:14px;line-height:21px\">a</p>").style().block().lineHeight(), 1.5);
    // A factor of 10 is not accepted, so the value inherited from the div stays in force.
    EXPECT_EQ(format("<div style=\"line-height:2\"><p style=\"line-height:10\">a</p></div>").style().block().lineHeight(), 2.0);
    // Margins are not inherited: the div's top margin does not reach the paragraph, whose own 12pt
    // becomes 16 pixels below.
    EXPECT_EQ(format("<div style=\"margin-top:10px\"><p style=\"margin-bottom:12pt;text-align:right\">a</p></div>").style().block(),
              DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::end, {}, 0, 16));
    // A background that gives no color is skipped without losing the declarations after it.
    EXPECT_EQ(format("<p style=\"background:url(x);color:rgb(0,0,255)\">a</p>").style().runs().first().style.color(), 0xFF0000FF);
}
