/*
 * Checks how the clipboard decoder reads HTML tables: which structures it refuses and with which
 * message, how header rows and sections are ordered, how blocks in a cell become lines of one
 * text, and where a caption goes. A decoded table arrives as a fragment row that holds the table,
 * and tableOf unwraps it for tests that expect exactly one. Tests about the row itself, such as
 * the caption, decode directly.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "clipboard_test_support.h"

using namespace orvel;
using namespace orvel::clipboard_test;
using document_test::thrownMessage;

namespace {

// Accepts only a fragment with exactly one row that holds a table, so stray text around the table
// that became a row of its own is reported too.
EditorClipboardTable tableOf(const char *html)
{
    const std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(q(html));
    if (!fragment || fragment->rows().size() != 1 || !fragment->rows().first().table()) {
        ADD_FAILURE() << "no single table row in " << html;
        return plainTable({{"?"}});
    }
    return *fragment->rows().first().table();
}

// Returns a reference, so the table must outlive its use; a caller with a temporary table has to
// copy the cell within the same expression. It takes the first cell and does not check that there
// are no others.
const EditorClipboardTableCell &onlyCell(const EditorClipboardTable &table) { return table.rows().first().first(); }

} // namespace

TEST(ClipboardHtmlTables, RefusesStructuresTheModelCannotHold)
{
    // One message covers every structural refusal. Uneven rows and a malformed number have
    // messages of their own, so those two cases spell theirs out.
    const char *unsupported = "Pano tablo yapısı desteklenmiyor.";
    struct Case {
        const char *name;
        const char *html;
        const char *message;
    };
    // Several cases are close neighbours of markup the tests below accept: colspan 2 is refused
    // but colspan 1 is read, and a second list in a cell is refused but one list of two items is
    // read. The upper-case ROWSPAN shows that attribute names are matched without regard to case.
    const Case cases[] = {
        {"td cells in a thead", "<table><thead><tr><td>a</td></tr></thead></table>", unsupported},
        {"a thead after rows", "<table><tr><td>a</td></tr><thead><tr><th>h</th></tr></thead></table>", unsupported},
        {"a thead of two rows", "<table><thead><tr><th>a</th></tr><tr><th>b</th></tr></thead></table>", unsupported},
        {"th cells below the first row", "<table><tr><td>a</td></tr><tr><th>b</th></tr></table>", unsupported},
        {"th and td in one row", "<table><tr><th>a</th><td>b</td></tr></table>", unsupported},
        {"colspan 2", "<table><tr><td colspan=\"2\">a</td></tr></table>", unsupported},
        {"rowspan 0", "<table><tr><td ROWSPAN=\"0\">a</td></tr></table>", unsupported},
        {"a nested table", "<table><tr><td><table><tr><td>a</td></tr></table></td></tr></table>", unsupported},
        {"two lists in a cell", "<table><tr><td><ul><li>a</li></ul><ul><li>b</li></ul></td></tr></table>", unsupported},
        {"a list of another kind", "<table><tr><td><ul><li>a</li></ul><ol><li>b</li></ol></td></tr></table>", unsupported},
        {"a list inside a list item", "<table><tr><td><ul><li><ol><li>a</li></ol></li></ul></td></tr></table>", unsupported},
        {"a list without items", "<table><tr><td><ul></ul></td></tr></table>", unsupported},
        {"two paragraph styles", "<table><tr><td><p style=\"text-align:center\">a</p><p>b</p></td></tr></table>", unsupported},
        {"two heading levels", "<table><tr><td><h2>a</h2><h3>b</h3></td></tr></table>", unsupported},
        {"a caption of two lines", "<table><caption>a<br>b</caption><tr><td>x</td></tr></table>", unsupported},
        {"a caption after rows", "<table><tr><td>x</td></tr><caption>c</caption></table>", unsupported},
        {"a row without cells", "<table><tr><td>x</td></tr><tr></tr></table>", unsupported},
        {"no rows", "<table><caption>c</caption></table>", unsupported},
        {"rows of two and three cells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr></table>",
         "Pano tablosu dikdörtgen olmalı."},
        {"a malformed depth on the table", "<table data-orvel-depth=\"-1\"><tr><td>a</td></tr></table>",
         "Pano sayısal metadata geçersiz."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole table is refused with an exception rather than read in part, and the text must
        // match exactly.
        EXPECT_EQ(thrownMessage<FormatError>([&] { EditorClipboardHtmlCodec::decode(q(c.html)); }), q(c.message));
    }
}

TEST(ClipboardHtmlTables, ReadsHeaderRowsAndSectionsInDocumentOrder)
{
    // A first row of th cells makes a header row even without a thead element.
    EXPECT_TRUE(tableOf("<table><tbody><tr><th>a</th></tr><tr><td>b</td></tr></tbody></table>").headerRow());
    // White space between the tags and the colgroup add no cells or rows. The expected table has
    // no header row, and the footer simply becomes the last row.
    EXPECT_EQ(tableOf("<table>\n <colgroup><col></colgroup>\n<tbody> <tr> <td colspan=\"1\">a</td> </tr></tbody>"
                      "<tfoot><tr><td>f</td></tr></tfoot></table>"),
              plainTable({{"a"}, {"f"}}));
    // Sections keep their place in the document, a footer before the body included.
    EXPECT_EQ(tableOf("<table><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td>b</td></tr></tbody></table>"),
              plainTable({{"f"}, {"b"}}));
}

TEST(ClipboardHtmlTables, ReadsBlocksOfACellAsLinesOfOneText)
{
    struct Case {
        const char *name;
        const char *cell; // the whole "td" element
        const char *text;
        DocumentTextFormat format;
    };
    // A cell holds one text with one format, so the blocks are joined with line feeds and the
    // format applies to all of it: a heading followed by a paragraph gives heading level 2 for
    // both lines. An empty paragraph still counts as a line, giving "a\n\nb". Alignment is kept
    // even when the cell has no text.
    const Case cases[] = {
        {"two paragraphs", "<td><p>a</p><p>b</p></td>", "a\nb", {}},
        {"an empty paragraph between", "<td><p>a</p><p></p><p>b</p></td>", "a\n\nb", {}},
        {"a bullet list", "<td><ul><li>a</li><li>b</li></ul></td>", "a\nb", styled(listStyle(DocumentListStyle::bullet))},
        {"a heading then a paragraph", "<td><h2>a</h2><p>b</p></td>", "a\nb", DocumentTextFormat(2)},
        {"an empty right-aligned cell", "<td style=\"text-align:right\"></td>", "",
         styled(DocumentBlockStyle().copyWith({.alignment = DocumentAlignment::end}))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = q("<table><tr>") + q(c.cell) + q("</tr></table>");
        // The byte array and the table are temporaries that live until the end of this statement,
        // so the cell is copied into a value here and not held by reference.
        const EditorClipboardTableCell read = onlyCell(tableOf(html.toUtf8().constData()));
        EXPECT_EQ(read.text(), q(c.text));
        EXPECT_EQ(read.format(), c.format);
    }
}

// The caption becomes the title of the row that carries the table, and the depth comes from the
// table element.
TEST(ClipboardHtmlTables, CaptionTakesTheTableParagraphStyle)
{
    const std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(
        q("<table style=\"text-align:center\" data-orvel-depth=\"2\"><caption><h1><b>Cap</b></h1></caption>"
          "<tr><td>x</td></tr></table>"));
    ASSERT_TRUE(fragment.has_value());
    const EditorClipboardRow &row = fragment->rows().first();
    EXPECT_EQ(row.title(), q("Cap"));
    EXPECT_EQ(row.depth(), 2);
    // Three sources meet in one format: the alignment from the table's own style, level 1 from the
    // h1 and the run over units 0 to 3 of "Cap" from the b element.
    EXPECT_EQ(row.textFormat(),
              styled(DocumentBlockStyle().copyWith({.alignment = DocumentAlignment::center}), 1, {{0, 3, 1}}));
}
