/*
 * Fixes the rules of the clipboard fragment, a list of rows with depth, block type, format and an
 * optional table, plus two flags that tell whether the first and last rows are whole lines. Broken
 * values throw FormatError while they are being built, so the refusal tests wrap each construction
 * in a callable and compare the message. The limits are tested from both sides, one value just
 * past and one exactly at the limit. The other tests cover the plain text, Markdown and TSV forms,
 * splitting of plain text, equality and hashing, and the way through a temporary document table
 * and back.
 */
#include "domain/document/clipboard/editor_clipboard_fragment.h"

#include "clipboard_test_support.h"

#include <QHash>

using namespace orvel;
using namespace orvel::clipboard_test;
using document_test::thrownMessage;

namespace {

// Repeats one empty paragraph, so that nothing but the row count can break a rule.
QList<EditorClipboardRow> emptyRows(int count) { return QList<EditorClipboardRow>(count, paragraph("")); }

// Builds a rectangular grid of empty cells, which leaves the cell limit as the one rule it can
// break.
QList<QList<EditorClipboardTableCell>> grid(int rows, int columns)
{
    return QList<QList<EditorClipboardTableCell>>(rows, QList<EditorClipboardTableCell>(columns, cell("")));
}

} // namespace

TEST(EditorClipboardFragment, RefusesEachBrokenRuleWithItsMessage)
{
    // The mark run covers offsets 0 to 5, which is longer than both "abc" and "ab", so one format
    // serves the row case and the cell case.
    const DocumentTextFormat boldPastEnd(0, {{0, 5, 1}});
    struct Case {
        const char *name;
        // Construction is delayed until thrownMessage calls it; built directly in the table, the
        // first bad value would throw before any check ran.
        std::function<void()> build;
        const char *message;
    };
    // The table limit counts cells, not rows: 250 by 201 is 50,250 and fails although it has few
    // rows, and 50,001 rows of one cell fail with the same message. The case "a\n" at depth -1
    // breaks two rules at once and fixes that the title is checked before the depth.
    const Case cases[] = {
        {"line feed in a title", [] { paragraph("a\nb"); }, "Pano satır başlığı satır sonu içeremez."},
        {"carriage return in a title", [] { paragraph("a\rb"); }, "Pano satır başlığı satır sonu içeremez."},
        {"negative depth", [] { paragraph("a", -1); }, "Pano girintisi geçersiz."},
        {"depth past the limit", [] { paragraph("a", 100001); }, "Pano girintisi geçersiz."},
        {"completed paragraph",
         [] { EditorClipboardRow(DocumentTextFormat(), q("a"), {.isCompleted = true}); },
         "Paragraf tamamlanmış olamaz."},
        {"table on a to-do",
         [] {
             EditorClipboardRow(DocumentTextFormat(), q(""),
                                {.blockType = CreatorIdeaBlockType::todo, .table = plainTable({{"x"}})});
         },
         "Pano tablo bloğu geçersiz."},
        {"format past the title", [&] { paragraph("abc", 0, boldPastEnd); }, "Metin biçimi aralığı metinle eşleşmiyor."},
        {"line break before depth", [] { paragraph("a\n", -1); }, "Pano satır başlığı satır sonu içeremez."},
        {"table on a partial first row",
         [] { EditorClipboardFragment({tableRow(plainTable({{"x"}}))}, {.startsAtLineStart = false}); },
         "Pano tablosu tam blok olmalı."},
        {"table on a partial last row",
         [] { EditorClipboardFragment({paragraph("a"), tableRow(plainTable({{"x"}}))}, {.endsAtLineEnd = false}); },
         "Pano tablosu tam blok olmalı."},
        {"50,001 rows", [] { EditorClipboardFragment(emptyRows(50001)); }, "Pano satır sayısı sınırı aşıldı."},
        {"no table rows", [] { EditorClipboardTable(false, {}); }, "Pano tablosu dikdörtgen olmalı."},
        {"empty first table row", [] { EditorClipboardTable(false, {{}}); }, "Pano tablosu dikdörtgen olmalı."},
        {"ragged table", [] { plainTable({{"a", "b"}, {"c"}}); }, "Pano tablosu dikdörtgen olmalı."},
        {"50,001 table rows", [] { EditorClipboardTable(false, grid(50001, 1)); }, "Pano tablo hücre sınırı aşıldı."},
        {"250 by 201 cells", [] { EditorClipboardTable(false, grid(250, 201)); }, "Pano tablo hücre sınırı aşıldı."},
        {"cell format past its text", [&] { cell("ab", boldPastEnd); }, "Metin biçimi aralığı metinle eşleşmiyor."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrownMessage<FormatError>(c.build), q(c.message));
    }
}

TEST(EditorClipboardFragment, AcceptsEverythingAtItsLimit)
{
    // These are the largest accepted sizes; 250 by 200 is exactly 50,000 cells, as is the single
    // column of 50,000 rows.
    EXPECT_EQ(EditorClipboardFragment(emptyRows(50000)).rows().size(), 50000);
    EXPECT_EQ(EditorClipboardTable(false, grid(50000, 1)).rows().size(), 50000);
    EXPECT_EQ(EditorClipboardTable(false, grid(250, 200)).rows().size(), 250);
    EXPECT_EQ(paragraph("a", 100000).depth(), 100000);
    // A table row that is whole on both sides may stand between partial rows.
    EXPECT_TRUE(EditorClipboardFragment({paragraph("a"), tableRow(plainTable({{"x"}})), paragraph("b")},
                                        {.startsAtLineStart = false, .endsAtLineEnd = false})
                    .hasTables());
}

TEST(EditorClipboardFragment, MarkdownTextNumbersIndentsAndMarksRows)
{
    const DocumentBlockStyle quotedBullet = listStyle(DocumentListStyle::bullet, true);
    struct Case {
        const char *name;
        QList<EditorClipboardRow> rows;
        EditorClipboardFragmentBoundaries boundaries;
        const char *markdown;
    };
    // Each depth has its own counter, so "c" continues with 2 after the deeper "b", and a bullet
    // at the same depth starts it again at 1. A partial first row gets no marker, since its line
    // began elsewhere, yet it counts, so the next row is number 2. A partial last row loses its
    // indent as well as its marker. A quote sign comes before the indent: at depth 2 that is "> ",
    // four spaces, then "- q".
    const Case cases[] = {
        {"numbering per depth", {numbered("a"), numbered("b", 1), numbered("c")}, {}, "1. a\n  1. b\n2. c"},
        {"a bullet restarts the numbering", {numbered("a"), bullet("b"), numbered("c")}, {}, "1. a\n- b\n1. c"},
        {"quoted bullet at depth 2", {paragraph("q", 2, styled(quotedBullet))}, {}, ">     - q"},
        {"to-dos", {todo("done", true), todo("open", false, 1)}, {}, "- [x] done\n  - [ ] open"},
        {"partial first row still counts", {numbered("tail"), numbered("next")}, {.startsAtLineStart = false},
         "tail\n2. next"},
        {"partial last row is bare", {paragraph("a", 1), numbered("head", 1)}, {.endsAtLineEnd = false}, "  a\nhead"},
        {"tables keep their TSV and leave the numbering",
         {numbered("a"), tableRow(plainTable({{"x", "y"}}), "Cap"), numbered("b")},
         {},
         "1. a\nCap\nx\ty\n2. b"},
        {"headings and marks give no characters",
         {paragraph("Plan", 0, DocumentTextFormat(2, {{0, 4, 1}}))},
         {},
         "Plan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The argument true asks for the Markdown form; false gives the same text as text().
        EXPECT_EQ(EditorClipboardFragment(c.rows, c.boundaries).toPlainText(true), q(c.markdown));
    }
}

TEST(EditorClipboardFragment, PlainTextJoinsTitlesAndTables)
{
    // Depth 3 and the completed state leave no trace in plain text. The first table has no caption
    // and adds no empty line for it, while the second puts "T" on a line of its own above its
    // cells.
    const EditorClipboardFragment fragment({todo("a", true, 3), tableRow(plainTable({{"x"}})),
                                            tableRow(plainTable({{"1", "2"}}), "T")});
    EXPECT_EQ(fragment.text(), q("a\nx\nT\n1\t2"));
    EXPECT_EQ(fragment.toPlainText(false), fragment.text());
}

TEST(EditorClipboardTable, TsvQuotesOnlyCellsThatNeedIt)
{
    // A quote, a tab, a line feed or a carriage return forces quoting, and inner quotes are
    // doubled. A comma does not separate cells in TSV, so the cell "," stays bare.
    const EditorClipboardTable table = plainTable({{"say \"hi\"", ","}, {"a\tb", "l1\nl2"}, {"c\rd", "plain"}});
    EXPECT_EQ(table.toTsv(), q("\"say \"\"hi\"\"\"\t,\n\"a\tb\"\t\"l1\nl2\"\n\"c\rd\"\tplain"));
}

TEST(EditorClipboardFragment, FromPlainTextSplitsEveryLineEnd)
{
    // CR followed by LF counts as one line end, otherwise an empty row would appear between "a"
    // and "b". The line feed at the end opens a last, empty row, which makes five rows.
    const EditorClipboardFragment fragment = EditorClipboardFragment::fromPlainText(q("a\r\nb\rc\nd\n"));
    QStringList titles;
    for (const EditorClipboardRow &row : fragment.rows()) {
        EXPECT_TRUE(row.textFormat().isEmpty());
        EXPECT_EQ(row.blockType(), CreatorIdeaBlockType::paragraph);
        titles << row.title();
    }
    EXPECT_EQ(titles, QStringList({q("a"), q("b"), q("c"), q("d"), q("")}));
    // Empty text still gives one row.
    EXPECT_EQ(EditorClipboardFragment::fromPlainText(q("")).rows().size(), 1);
    EXPECT_TRUE(fragment.startsAtLineStart() && fragment.endsAtLineEnd());
    // 50,000 line feeds separate 50,001 rows, one more than a fragment may hold.
    EXPECT_EQ(thrownMessage<FormatError>([] { EditorClipboardFragment::fromPlainText(QString(50000, u'\n')); }),
              q("Pano satır sayısı sınırı aşıldı."));
}

TEST(EditorClipboardFragment, ComparesAndHashesByValue)
{
    // A new fragment is built on each call, so equality and hash must come from the contents and
    // not from one object compared with itself.
    const auto make = [](bool endsAtLineEnd) {
        return EditorClipboardFragment({todo("a", true, 1), tableRow(plainTable({{"x", "y"}}, true), "T"), paragraph("b")},
                                       {.endsAtLineEnd = endsAtLineEnd});
    };
    EXPECT_EQ(make(true), make(true));
    EXPECT_EQ(qHash(make(true)), qHash(make(true)));
    EXPECT_NE(make(true), make(false));
    // The two tables differ only in their header row flag.
    EXPECT_NE(EditorClipboardFragment({tableRow(plainTable({{"x"}}))}),
              EditorClipboardFragment({tableRow(plainTable({{"x"}}, true))}));
    EXPECT_NE(EditorClipboardFragment({paragraph("a")}), EditorClipboardFragment({paragraph("a", 1)}));
}

TEST(EditorClipboardFragment, FormattingFlags)
{
    // Depth and a to-do's completed state do not count as formatting, but a heading level or a
    // table does, even a table of plain text.
    EXPECT_FALSE(EditorClipboardFragment({paragraph("a", 4), todo("b", true)}).hasFormatting());
    EXPECT_TRUE(EditorClipboardFragment({paragraph("a", 0, DocumentTextFormat(1))}).hasFormatting());
    EXPECT_TRUE(EditorClipboardFragment({tableRow(plainTable({{"x"}}))}).hasFormatting());
    EXPECT_FALSE(EditorClipboardFragment({paragraph("a", 0, DocumentTextFormat(1))}).hasTables());
}

TEST(EditorClipboardTable, TemporaryDocumentTableNumbersItsIdsInOrderAndCopiesBack)
{
    const DocumentTextFormat bold(0, {{0, 1, 1}});
    const EditorClipboardTable table(true, {{cell("a", bold), cell("b")}, {cell("c"), cell("d")}});
    // A clipboard table has no ids of its own, so they are made up here. This 2 by 2 table needs
    // nine, numbered from 0 without gaps, in the order in which identities() lists them.
    const DocumentTable document = table.toTemporaryDocumentTable();
    QStringList expected;
    for (int i = 0; i <= 8; ++i)
        expected << q("clipboard-") + QString::number(i);
    EXPECT_EQ(document.identities(), expected);
    EXPECT_TRUE(document.headerRow());
    EXPECT_EQ(document.rows()[0].cells()[0].format(), bold);
    // The made-up ids are dropped on the way back, while texts, formats and the header flag
    // survive, so the result equals the table it started from.
    EXPECT_EQ(EditorClipboardTable::fromDocumentTable(document), table);
}
