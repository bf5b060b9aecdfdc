/*
 * Fixes the exact HTML written for a fragment, and the TSV export of document tables. Most results
 * are compared as whole strings, so attribute order, nesting and escaping are part of the contract
 * with whatever reads the clipboard. Rows become paragraphs, headings, lists or tables, and
 * data-orvel attributes carry what plain HTML cannot say, such as depth, to-do state and partial
 * lines. Where reading back matters, the output also goes through the decoder. Limits on nesting
 * and size are enforced while writing, with the messages the decoder uses for the same limits.
 */
#include "domain/document/clipboard/document_table_export.h"
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "clipboard_test_support.h"

using namespace orvel;
using namespace orvel::clipboard_test;
using document_test::thrownMessage;

namespace {

const char *kPre = "style=\"white-space:pre-wrap\"";

// Builds the paragraph markup expected from the encoder. Extra attributes come before the style
// attribute, and the space between them is left out when there are none, since the comparison is
// exact.
QString p(const char *attributes, const char *text)
{
    return q("<p ") + q(attributes) + (attributes[0] ? q(" ") : q("")) + q(kPre) + q(">") + q(text) + q("</p>");
}

QString encoded(QList<EditorClipboardRow> rows, EditorClipboardFragmentBoundaries boundaries = {})
{
    return EditorClipboardHtmlCodec::encode(EditorClipboardFragment(std::move(rows), boundaries));
}

} // namespace

TEST(EditorClipboardHtmlEncoder, WritesTheWorkedExampleByteForByteAndReadsItBack)
{
    // Two numbered rows in a row share one ol, and a to-do is not a list item but a paragraph with
    // metadata. The fragment ends in the middle of a line, so the last row alone carries a
    // boundary attribute.
    const EditorClipboardFragment fragment(
        {paragraph("Plan", 0, DocumentTextFormat(2)),
         paragraph("Bir", 0, styled(listStyle(DocumentListStyle::numbered), 0, {{0, 3, 1}})), numbered("İki & üç"),
         todo("Yap", false, 1)},
        {.endsAtLineEnd = false});
    const QString html = EditorClipboardHtmlCodec::encode(fragment);
    EXPECT_EQ(html, q("<h2 style=\"white-space:pre-wrap\">Plan</h2>"
                      "<ol start=\"1\"><li>"
                      "<p style=\"white-space:pre-wrap\"><span style=\"font-weight:700\">Bir</span></p>"
                      "</li><li>"
                      "<p style=\"white-space:pre-wrap\">İki &amp; üç</p>"
                      "</li></ol>"
                      "<p data-orvel-block=\"todo\" data-orvel-depth=\"1\" data-orvel-ends-at-line-end=\"false\" "
                      "style=\"white-space:pre-wrap\">Yap</p>"));
    EXPECT_EQ(EditorClipboardHtmlCodec::decode(html), fragment);
}

TEST(EditorClipboardHtmlEncoder, OpensAndClosesListsByDepthAndKind)
{
    struct Case {
        const char *name;
        QList<EditorClipboardRow> rows;
        QString html;
    };
    // A to-do closes the open list, so the numbering goes on in a new ol whose start is 2; a
    // bullet at the same depth resets it to 1. The jump from depth 0 to 3 opens one list, not
    // three, and the attribute on the row keeps the real depth. The row at depth 1 then closes
    // that list and opens another inside the item of "a". A depth above 0 is written even where
    // the nesting already shows it.
    const Case cases[] = {
        {"no rows", {}, q("")},
        {"empty paragraph", {paragraph("")}, p("", "")},
        {"a deeper to-do keeps the counter of its parent depth",
         {numbered("a"), todo("t", false, 1), numbered("b")},
         q("<ol start=\"1\"><li>") + p("", "a") + q("</li></ol>")
             + p("data-orvel-block=\"todo\" data-orvel-depth=\"1\"", "t") + q("<ol start=\"2\"><li>") + p("", "b")
             + q("</li></ol>")},
        {"a bullet between numbered rows restarts the numbering",
         {numbered("a"), bullet("b"), numbered("c")},
         q("<ol start=\"1\"><li>") + p("", "a") + q("</li></ol><ul><li>") + p("", "b")
             + q("</li></ul><ol start=\"1\"><li>") + p("", "c") + q("</li></ol>")},
        {"a jump of depths opens one list inside the open item",
         {bullet("a"), bullet("b", 3), bullet("c", 1)},
         q("<ul><li>") + p("", "a") + q("<ul><li>") + p("data-orvel-depth=\"3\"", "b") + q("</li></ul><ul><li>")
             + p("data-orvel-depth=\"1\"", "c") + q("</li></ul></li></ul>")},
        {"a to-do keeps its list style as an attribute",
         {todo("t", true, 0, styled(listStyle(DocumentListStyle::bullet)))},
         p("data-orvel-block=\"todo\" data-orvel-completed=\"true\" data-orvel-list=\"bullet\"", "t")},
        {"a quote wraps the row inside its item",
         {paragraph("q", 0, styled(listStyle(DocumentListStyle::numbered, true)))},
         q("<ol start=\"1\"><li><blockquote>") + p("", "q") + q("</blockquote></li></ol>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encoded(c.rows), c.html);
    }
}

TEST(EditorClipboardHtmlEncoder, WritesMarksStylesAndLinksAsSpans)
{
    const DocumentInlineStyle link({}, {}, {}, q("https://a.example/?x=1&y=2"));
    const DocumentInlineStyle colored(0xFFFF0000, {}, 16.0, {});
    // The link spans offsets 0 to 4 but the marks end at 2, so the text is cut there and the same
    // address is written in two anchors. Marks and inline styles of one piece share a single span,
    // and the unstyled "f" at offset 6 gets none.
    const DocumentTextFormat format(0, {{0, 2, 1 | 4 | 8}, {4, 6, 2}},
                                    DocumentTextStyle(DocumentBlockStyle().copyWith({.alignment = DocumentAlignment::center}),
                                                      {{0, 2, link}, {2, 4, link}, {4, 6, colored}}));
    EXPECT_EQ(encoded({paragraph("ab<d'ef", 0, format)}),
              q("<p style=\"white-space:pre-wrap;text-align:center\">"
                "<a href=\"https://a.example/?x=1&amp;y=2\"><span style=\"font-weight:700;text-decoration:underline "
                "line-through\">ab</span></a>"
                "<a href=\"https://a.example/?x=1&amp;y=2\">&lt;d</a>"
                "<span style=\"font-style:italic;color:#ff0000;font-size:16.0px\">&#39;e</span>f</p>"));
}

TEST(EditorClipboardHtmlEncoder, RefusesListsNestedPastWhatCanBeRead)
{
    // Depths 0 to 124 open 125 lists, each inside the open item of the one before, and the result
    // can still be decoded.
    QList<EditorClipboardRow> rows;
    for (int depth = 0; depth < 125; ++depth)
        rows.push_back(bullet("x", depth));
    const QString html = encoded(rows);
    EXPECT_EQ(html.count(q("<ul>")), 125);
    EXPECT_TRUE(EditorClipboardHtmlCodec::decode(html).has_value());
    // The 126th list is refused while copying, so the failure shows up at the source and not when
    // the text is pasted.
    rows.push_back(bullet("x", 125));
    EXPECT_EQ(thrownMessage<FormatError>([&] { encoded(rows); }), q("Pano HTML derinlik sınırı aşıldı."));
}

TEST(EditorClipboardHtmlEncoder, CountsUtf8BytesUpToTheSizeLimit)
{
    // "ç" takes two bytes and "😀" four, so the limit falls inside the title only when counted in bytes.
    const qsizetype overhead = EditorClipboardHtmlCodec::utf8Length(p("", ""));
    // What is left for the title once the empty paragraph's markup is paid for; this holds because
    // the letters used below need no escaping.
    const qsizetype titleBytes = EditorClipboardHtmlCodec::kMaxBytes - overhead;
    const QString wide = q("ç😀");
    // The two wide characters take 6 bytes together, and each "a" fills one of the rest, which
    // lands the output exactly on the limit.
    const QString title = wide + QString(titleBytes - 6, u'a');
    const auto html = [&](const QString &text) {
        return EditorClipboardHtmlCodec::encode(EditorClipboardFragment({EditorClipboardRow(DocumentTextFormat(), text)}));
    };
    EXPECT_EQ(EditorClipboardHtmlCodec::utf8Length(html(title)), EditorClipboardHtmlCodec::kMaxBytes);
    EXPECT_EQ(thrownMessage<FormatError>([&] { html(title + u'a'); }), q("Pano HTML boyut sınırı aşıldı."));
    // A lone surrogate has no UTF-8 form and counts as the three bytes of U+FFFD, plus one for
    // "a".
    EXPECT_EQ(EditorClipboardHtmlCodec::utf8Length(QString(QChar(0xD800)) + u'a'), 4);
}

TEST(EditorClipboardHtmlEncoder, WritesTablesWithCaptionsAndCellForms)
{
    // Within a cell bold is written as strong, unlike in a row, where it is a span with a font
    // weight.
    const DocumentTextFormat boldLink(0, {{0, 1, 1}},
                                      DocumentTextStyle(DocumentBlockStyle(), {{0, 1, DocumentInlineStyle({}, {}, {}, q("mailto:a@b.example"))}}));
    // Combines a quote, a bullet, a heading and an alignment in one cell. There the quote wraps
    // the list, the reverse of a row, where it stands inside the list item, and the line feed
    // becomes a br.
    const DocumentTextFormat headingCell(2, {}, DocumentTextStyle(DocumentBlockStyle(true, DocumentListStyle::bullet,
                                                                                     DocumentAlignment::justify, {}, 0, 0)));
    const EditorClipboardTable table(true, {{cell("H")}, {cell("x", boldLink)}, {cell("l1\nl2", headingCell)}});
    // A table is always a whole block, so it never carries a boundary attribute.
    EXPECT_EQ(encoded({tableRow(table, "", 2)}),
              q("<table data-orvel-depth=\"2\" style=\"white-space:pre-wrap\">"
                "<thead><tr><th style=\"white-space:pre-wrap\">H</th></tr></thead><tbody>"
                "<tr><td style=\"white-space:pre-wrap\"><a href=\"mailto:a@b.example\"><strong>x</strong></a></td></tr>"
                "<tr><td style=\"white-space:pre-wrap\"><blockquote><ul><li><h2 "
                "style=\"white-space:pre-wrap;text-align:justify\">l1<br>l2</h2></li></ul></blockquote></td></tr>"
                "</tbody></table>"));
    // The title is empty, but its heading level would be lost without a caption, so one is written
    // around an empty h1. With no format either, as in the table above, the caption is left out. A
    // lone header row still gets an empty tbody after it.
    EXPECT_EQ(encoded({tableRow(plainTable({{"H"}}, true), "", 0, DocumentTextFormat(1))}),
              q("<table style=\"white-space:pre-wrap\"><caption style=\"white-space:pre-wrap\"><h1></h1></caption>"
                "<thead><tr><th style=\"white-space:pre-wrap\">H</th></tr></thead><tbody></tbody></table>"));
}

TEST(EditorClipboardHtmlEncoder, APartialRowCarriesBothBoundaries)
{
    // A single row is both the first and the last, so both flags end up on the same paragraph.
    EXPECT_EQ(encoded({paragraph("mid", 1)}, {.startsAtLineStart = false, .endsAtLineEnd = false}),
              p("data-orvel-depth=\"1\" data-orvel-starts-at-line-start=\"false\" data-orvel-ends-at-line-end=\"false\"",
                "mid"));
}

// The parser turns a control character or a noncharacter written as it is into U+FFFD, and
// keeps it when it comes as a character reference: "a\x06b" once pasted back as "a\uFFFDb".
TEST(EditorClipboardHtmlEncoder, ControlCharactersAndNoncharactersSurviveACopyAndPaste)
{
    const std::optional<EditorClipboardFragment> referenced = EditorClipboardHtmlCodec::decode(q("a&#6;b"));
    ASSERT_TRUE(referenced);
    // The literal is split because "b" is a hex digit: "\x06b" would be read as the one character
    // 0x6B.
    EXPECT_EQ(referenced->rows().first().title(), q("a\x06" "b"));

    const struct {
        const char *name;
        QString character;
        // The references are decimal, for example 0x1F as 31 and 0xFDD0 as 64976. U+1FFFF takes
        // two UTF-16 units in a QString but must come out as one reference, 131071, not as two
        // surrogates.
        const char *written;
    } cases[] = {
        {"U+0001", QString(QChar(0x01)), "&#1;"},
        {"U+0006", QString(QChar(0x06)), "&#6;"},
        {"U+000B", QString(QChar(0x0B)), "&#11;"},
        {"U+001F", QString(QChar(0x1F)), "&#31;"},
        {"U+007F", QString(QChar(0x7F)), "&#127;"},
        {"U+FDD0", QString(QChar(0xFDD0)), "&#64976;"},
        {"U+FFFE", QString(QChar(0xFFFE)), "&#65534;"},
        {"U+1FFFF", QString::fromUcs4(U"\U0001FFFF"), "&#131071;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = q("a") + c.character + q("b");
        const QString html =
            EditorClipboardHtmlCodec::encode(EditorClipboardFragment({EditorClipboardRow(DocumentTextFormat(), title)}));
        // The round trip alone does not show how the character was written, so the markup is
        // checked as well.
        EXPECT_TRUE(html.contains(q("a") + q(c.written) + q("b"))) << html.toStdString();
        const std::optional<EditorClipboardFragment> read = EditorClipboardHtmlCodec::decode(html);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->rows().first().title(), title);
    }
}

TEST(DocumentTableExport, TsvPrefixesEveryLineAndQuotesWhatNeedsIt)
{
    // A cell that is just one quote becomes four: two around it and the inner one doubled.
    const DocumentTable table = EditorClipboardTable(true, {{cell("\""), cell("a\tb")}, {cell("x"), cell(",")}})
                                    .toTemporaryDocumentTable();
    // The prefix stands before the first cell of each line and outside its quotes, so it never
    // becomes part of a cell's quoted text.
    EXPECT_EQ(documentTableToTsv(table, q("    ")), q("    \"\"\"\"\t\"a\tb\"\n    x\t,"));
    EXPECT_EQ(documentTableToTsv(table), q("\"\"\"\"\t\"a\tb\"\nx\t,"));
}
