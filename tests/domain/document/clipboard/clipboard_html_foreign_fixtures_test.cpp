/*
 * Decodes HTML fixtures taken from a browser, an office program and a mail, and compares the
 * resulting fragments with what a user would expect to paste. decodeFixture turns a fixture into a
 * fragment, and expectRows checks title, depth, list, heading and quote row by row. Inline runs,
 * colours, sizes and table cells are checked in the tests themselves. Run positions are half-open
 * ranges of UTF-16 units within the row's title.
 */
#include "domain/document/clipboard/editor_clipboard_html_codec.h"

#include "clipboard_test_support.h"
#include "foreign_html_fixtures.h"

#include <cmath>

using namespace orvel;
using namespace orvel::clipboard_test;
using namespace orvel::foreign_html;

namespace {

// The defaults describe a plain paragraph at depth 0, so an expected row names only what differs
// from that.
struct ExpectedRow {
    const char *title;
    int depth = 0;
    DocumentListStyle list = DocumentListStyle::none;
    int heading = 0;
    bool quote = false;
};

EditorClipboardFragment decodeFixture(const char *html)
{
    const std::optional<EditorClipboardFragment> fragment = EditorClipboardHtmlCodec::decode(q(html));
    if (!fragment) {
        ADD_FAILURE() << "nothing usable";
        // An empty fragment lets the caller continue without reading an empty optional; the
        // failure is already recorded.
        return EditorClipboardFragment({});
    }
    return *fragment;
}

void expectRows(const EditorClipboardFragment &fragment, const QList<ExpectedRow> &expected)
{
    // The sizes must agree before the loop indexes both lists. ASSERT leaves this helper only, so
    // the calling test goes on with its own checks.
    ASSERT_EQ(fragment.rows().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        const EditorClipboardRow &row = fragment.rows()[i];
        EXPECT_EQ(row.title(), q(expected[i].title));
        EXPECT_EQ(row.depth(), expected[i].depth);
        EXPECT_EQ(row.textFormat().style().block().list(), expected[i].list);
        EXPECT_EQ(row.textFormat().headingLevel(), expected[i].heading);
        EXPECT_EQ(row.textFormat().style().block().quote(), expected[i].quote);
        // List items are paragraphs too: the bullet is part of the text format, not of the block
        // type.
        EXPECT_EQ(row.blockType(), CreatorIdeaBlockType::paragraph);
    }
}

} // namespace

TEST(ClipboardHtmlForeignFixtures, BrowserSelectionGivesHeadingParagraphAndNestedList)
{
    const EditorClipboardFragment fragment = decodeFixture(kBrowserSelection);
    expectRows(fragment, {{"Haftalık plan", 0, DocumentListStyle::none, 2},
                          {"Pazartesi spor, salı okuma."},
                          {"Market", 0, DocumentListStyle::bullet},
                          {"Fatura öde", 0, DocumentListStyle::bullet},
                          {"Elektrik", 1, DocumentListStyle::bullet},
                          {"Son güncelleme"}});
    // A whole selection from a foreign source counts as complete lines at both ends, so neither
    // edge is marked as a partial line.
    EXPECT_TRUE(fragment.startsAtLineStart() && fragment.endsAtLineEnd());
    const DocumentTextFormat &text = fragment.rows()[1].textFormat();
    // Units 10 to 14 are the word "spor": "Pazartesi" takes 0 to 9 and the space is unit 9.
    EXPECT_EQ(text.runs(), QList<DocumentTextRun>({{10, 14, 1}}));
    EXPECT_EQ(text.style().block().spaceAfter(), 12.0);
    const QList<DocumentStyleRun> &runs = text.style().runs();
    ASSERT_EQ(runs.size(), 3);
    // The first run ends at 21, where the linked word "okuma" starts; that word fills 21 to 26 and
    // has its own colour and address. The full stop after it is left for a third run, so the count
    // above is 3.
    EXPECT_EQ(runs[0], (DocumentStyleRun{0, 21, DocumentInlineStyle(0xFF202124, {}, 14.0, {})}));
    EXPECT_EQ(runs[1], (DocumentStyleRun{21, 26, DocumentInlineStyle(0xFF1A73E8, {}, 14.0, q("https://example.com/okuma"))}));
    EXPECT_EQ(fragment.rows()[0].textFormat().runs(), QList<DocumentTextRun>()); // weight 400 is not bold
}

TEST(ClipboardHtmlForeignFixtures, OfficeDocumentKeepsStylesAndTheTable)
{
    const EditorClipboardFragment fragment = decodeFixture(kOfficeDocument);
    ASSERT_EQ(fragment.rows().size(), 3);
    const EditorClipboardRow &title = fragment.rows()[0];
    EXPECT_EQ(title.title(), q("Proje raporu"));
    EXPECT_EQ(title.textFormat().runs(), QList<DocumentTextRun>({{0, 12, 1}}));
    ASSERT_EQ(title.textFormat().style().runs().size(), 1);
    const DocumentInlineStyle &titleStyle = title.textFormat().style().runs().first().style;
    EXPECT_EQ(titleStyle.color(), 0xFF2F5496);
    // 4/3 is the number of CSS pixels in a point (96 / 72), so the expected size is about 21.33.
    // The result is not exact in binary, hence the tolerance, and a missing size reads as 0 and
    // fails the check.
    EXPECT_NEAR(titleStyle.fontSize().value_or(0), 16 * 4.0 / 3, 1e-9);
    EXPECT_EQ(title.textFormat().style().block().spaceAfter(), 16.0);

    const EditorClipboardRow &body = fragment.rows()[1];
    EXPECT_EQ(body.title(), q("Bu hafta üç görev tamamlandı."));
    // Units 9 to 11 are the word "üç", each letter being one UTF-16 unit.
    EXPECT_EQ(body.textFormat().runs(), QList<DocumentTextRun>({{9, 11, 2}}));
    // The block style is compared as a whole, so an attribute that appears without being expected
    // fails as well.
    EXPECT_EQ(body.textFormat().style().block(),
              DocumentBlockStyle(false, DocumentListStyle::none, DocumentAlignment::justify, 1.5, 0, 0));

    const EditorClipboardRow &tableRow = fragment.rows()[2];
    ASSERT_TRUE(tableRow.table().has_value());
    const EditorClipboardTable &table = *tableRow.table();
    EXPECT_FALSE(table.headerRow());
    // One comparison covers both the cell texts and the shape, two rows of two cells; the formats
    // of single cells follow.
    EXPECT_EQ(table.toTsv(), q("Görev\tDurum\nTasarım\tBitti"));
    EXPECT_EQ(table.rows()[0][0].format().runs(), QList<DocumentTextRun>({{0, 5, 1}}));
    EXPECT_EQ(table.rows()[1][1].format().style().block().alignment(), DocumentAlignment::center);
}

// Only the last three rows carry the quote flag. The line that introduces the quoted mail stands
// before the quote and stays an ordinary paragraph, as does the empty row after it.
TEST(ClipboardHtmlForeignFixtures, MailQuoteKeepsItsLinesAndTheQuote)
{
    // Every break counts as a line end, also the one that makes a line empty inside its own block.
    expectRows(decodeFixture(kMailQuote),
               {{"Merhaba Ayşe,"},
                {""},
                {""},
                {"Toplantı saat 15:00'te."},
                {""},
                {""},
                {"Ayşe <ayse@example.com>, 14 Ara 2026 Pzt, 10:12 tarihinde şunu yazdı:"},
                {""},
                {"Toplantı ne zaman?", 0, DocumentListStyle::none, 0, true},
                {"", 0, DocumentListStyle::none, 0, true},
                {"Ayşe", 0, DocumentListStyle::none, 0, true}});
}
