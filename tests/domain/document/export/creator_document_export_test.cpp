/*
 * Checks the Markdown and plain text written for the same document blocks. Small shapes are turned
 * into editor blocks, exported as one column, and compared character by character with the
 * expected string. Markdown carries structure, escaping and inline HTML, while plain text keeps
 * list markers, quotes and indentation but drops marks and styles. The later tests cover input
 * that is refused and the headings that separate several columns.
 */
#include "domain/document/export/creator_document_export.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A block as the tests write it: every field a block of the editor may set.
struct BlockShape {
    // The defaults describe an empty, unstyled paragraph at depth 0, so a case names only what it
    // changes. Designated initializers must follow the declaration order, so moving a field here
    // can stop the cases from compiling.
    const char *title = "";
    qint64 depth = 0;
    DocumentListStyle list = DocumentListStyle::none;
    bool quote = false;
    int heading = 0;
    bool todo = false;
    bool completed = false;
    QList<DocumentTextRun> marks{};
    QList<DocumentStyleRun> styles{};
    DocumentAlignment alignment = DocumentAlignment::start;
    std::optional<DocumentTable> table{};
};

CreatorIdeaDocumentBlock block(const BlockShape &shape)
{
    CreatorIdeaDocumentBlock made;
    made.title = QString::fromUtf8(shape.title);
    made.depth = shape.depth;
    // To-do is a block type, whereas list, quote and heading belong to the text format. That is
    // why one block can be both a to-do and a heading.
    made.blockType = shape.todo ? CreatorIdeaBlockType::todo : CreatorIdeaBlockType::paragraph;
    made.isCompleted = shape.completed;
    // Neither marks nor styles are checked against the title at this point, which lets a later
    // test build a mark run longer than its text. Line height stays unset and both spacings are 0.
    made.textFormat = DocumentTextFormat(
        shape.heading, shape.marks,
        DocumentTextStyle(DocumentBlockStyle(shape.quote, shape.list, shape.alignment, std::nullopt, 0, 0), shape.styles));
    made.table = shape.table;
    return made;
}

QList<CreatorIdeaDocumentBlock> blocks(std::initializer_list<BlockShape> shapes)
{
    QList<CreatorIdeaDocumentBlock> made;
    for (const BlockShape &shape : shapes)
        made.push_back(block(shape));
    return made;
}

QString exported(const QList<CreatorIdeaDocumentBlock> &column, CreatorDocumentExportFormat format)
{
    // A single column gets no heading line, so the result is the text of the blocks alone.
    return exportCreatorDocument({CreatorDocumentExportColumn(0, column)}, format);
}

// A header row "A", "B" over the row "1", "2\t3" (a cell with a tab).
DocumentTable smallTable()
{
    // Cell ids are the row id plus "l" or "r", giving four different ids for the two rows.
    const auto row = [](const char *id, const QString &left, const QString &right) {
        return DocumentTableRow(QString::fromLatin1(id), {DocumentTableCell(QString::fromLatin1(id) + u"l"_s, left),
                                                           DocumentTableCell(QString::fromLatin1(id) + u"r"_s, right)});
    };
    return DocumentTable(u"t"_s, {u"c1"_s, u"c2"_s}, {row("h", u"A"_s, u"B"_s), row("r", u"1"_s, u"2\t3"_s)}, true);
}

// The tab in the last cell goes into the HTML as it is, and the pre-wrap style makes a browser
// keep it. Plain text separates cells by tabs, so there the same cell is put in double quotes.
const char *const kSmallTableHtml =
    "<table><thead><tr><th style=\"white-space:pre-wrap\">A</th><th style=\"white-space:pre-wrap\">B</th></tr>"
    "</thead><tbody><tr><td style=\"white-space:pre-wrap\">1</td><td style=\"white-space:pre-wrap\">2\t3</td></tr>"
    "</tbody></table>";

constexpr auto numbered = DocumentListStyle::numbered;
constexpr auto bullet = DocumentListStyle::bullet;
// Converted to int so that marks can be joined with | into the single number a text run takes.
constexpr int bold = int(DocumentTextMark::bold);
constexpr int italic = int(DocumentTextMark::italic);
constexpr int underline = int(DocumentTextMark::underline);
constexpr int strike = int(DocumentTextMark::strikeThrough);

struct ExportCase {
    const char *name;
    QList<CreatorIdeaDocumentBlock> column;
    QString markdown;
    QString text;
};

// Numbering is counted per depth. Deeper items do not disturb it, so b, c, d at depths 1, 2, 1
// give 1, 1, 2. A paragraph or to-do at the same depth ends it, and so does a shallower bullet for
// the list below. Markdown indents a child by the width of its parent's marker: two for "- ",
// three for "1. ", four for "10. ". Under bullet a, item c thus gets 2 + 3 = 5 blanks. Plain text
// uses two blanks per depth whatever the marker.
TEST(CreatorDocumentExport, WritesListsQuotesToDosHeadingsAndTables)
{
    // Markdown embeds the table as one line of HTML, so the same string serves all three table
    // cases; only the text placed before it differs.
    const QString table = QString::fromUtf8(kSmallTableHtml);
    // In Markdown a paragraph ends in two blanks, which is a hard line break, unless it is the
    // last block. Empty lines appear where a list turns into a paragraph or a to-do, where a quote
    // begins or ends, and around a table; without them Markdown would run the blocks together. A
    // to-do heading shows a box character, since "## " already takes the place of the list marker.
    // Plain text puts each block on the next line with no extra empty ones.
    const ExportCase cases[] = {
        {"a bullet under a numbered item lines up under its text",
         blocks({{.title = "a", .list = numbered}, {.title = "x", .depth = 1, .list = bullet}, {.title = "b", .list = numbered}}),
         u"1. a\n   - x\n2. b"_s, u"1. a\n  • x\n2. b"_s},
        {"a plain paragraph restarts the numbering",
         blocks({{.title = "a", .list = numbered}, {.title = "p"}, {.title = "b", .list = numbered}}),
         u"1. a\n\np  \n1. b"_s, u"1. a\np\n1. b"_s},
        {"numbering goes on over deeper items and nests under bullets",
         blocks({{.title = "a", .list = bullet},
                 {.title = "b", .depth = 1, .list = numbered},
                 {.title = "c", .depth = 2, .list = numbered},
                 {.title = "d", .depth = 1, .list = numbered},
                 {.title = "e", .depth = 2, .list = bullet}}),
         u"- a\n  1. b\n     1. c\n  2. d\n     - e"_s, u"• a\n  1. b\n    1. c\n  2. d\n    • e"_s},
        {"a tenth item indents its children by the four characters of \"10. \"",
         blocks({{.title = "1", .list = numbered}, {.title = "2", .list = numbered}, {.title = "3", .list = numbered},
                 {.title = "4", .list = numbered}, {.title = "5", .list = numbered}, {.title = "6", .list = numbered},
                 {.title = "7", .list = numbered}, {.title = "8", .list = numbered}, {.title = "9", .list = numbered},
                 {.title = "j", .list = numbered}, {.title = "k", .depth = 1, .list = bullet}}),
         u"1. 1\n2. 2\n3. 3\n4. 4\n5. 5\n6. 6\n7. 7\n8. 8\n9. 9\n10. j\n    - k"_s,
         u"1. 1\n2. 2\n3. 3\n4. 4\n5. 5\n6. 6\n7. 7\n8. 8\n9. 9\n10. j\n  • k"_s},
        {"a numbered item after a deeper numbered list at another depth starts again",
         blocks({{.title = "a", .depth = 0, .list = numbered},
                 {.title = "b", .depth = 1, .list = numbered},
                 {.title = "c", .depth = 0, .list = bullet},
                 {.title = "d", .depth = 1, .list = numbered}}),
         u"1. a\n   1. b\n- c\n  1. d"_s, u"1. a\n  1. b\n• c\n  1. d"_s},
        {"to-dos open and done, nested, then a paragraph after an empty line",
         blocks({{.title = "a", .todo = true}, {.title = "b", .depth = 1, .todo = true, .completed = true}, {.title = "c"}}),
         u"- [ ] a\n  - [x] b\n\nc"_s, u"- [ ] a\n  - [x] b\nc"_s},
        {"a to-do heading keeps its box in the text",
         blocks({{.title = "text", .heading = 2, .todo = true}, {.title = "done", .heading = 1, .todo = true, .completed = true}}),
         u"## ☐ text\n# ☑ done"_s, u"- [ ] text\n- [x] done"_s},
        {"a to-do ends the numbering at its depth",
         blocks({{.title = "a", .list = numbered}, {.title = "t", .todo = true}, {.title = "b", .list = numbered}}),
         u"1. a\n\n- [ ] t\n\n1. b"_s, u"1. a\n- [ ] t\n1. b"_s},
        {"a quoted numbered item: the quote before the indent in Markdown, after it in plain text",
         blocks({{.title = "a", .list = numbered}, {.title = "b", .depth = 1, .list = numbered, .quote = true}}),
         u"1. a\n\n>    1. b"_s, u"1. a\n  > 1. b"_s},
        {"quoted paragraphs stay together and an empty line ends the quote",
         blocks({{.title = "a", .quote = true}, {.title = "b", .quote = true}, {.title = "c"}}),
         u"> a  \n> b  \n\nc"_s, u"> a\n> b\nc"_s},
        {"headings of the three levels",
         blocks({{.title = "A", .heading = 1}, {.title = "B", .heading = 2}, {.title = "C", .heading = 3}, {.title = "d"}}),
         u"# A\n## B\n### C\nd"_s, u"A\nB\nC\nd"_s},
        {"paragraphs end in a hard break, the empty one too, the last one not",
         blocks({{.title = "a"}, {.title = ""}, {.title = "b"}}), u"a  \n  \nb"_s, u"a\n\nb"_s},
        {"a soft line break inside a block is kept in both forms",
         blocks({{.title = "a\u2028b"}}), u"a\u2028b"_s, u"a\u2028b"_s},
        {"paragraphs at depth keep two blanks per level",
         blocks({{.title = "a"}, {.title = "b", .depth = 1}}), u"a  \n  b"_s, u"a\n  b"_s},
        {"a table without a title stands alone, tab-separated in plain text",
         blocks({{.title = "before"}, {.table = smallTable()}, {.title = "after"}}),
         u"before  \n\n"_s + table + u"\n\nafter"_s, u"before\nA\tB\n1\t\"2\t3\""_s + u"\nafter"_s},
        {"a table of a bullet item follows its line, under its text",
         blocks({{.title = "T", .list = bullet, .table = smallTable()}}), u"- T\n\n  "_s + table,
         u"• T\n  A\tB\n  1\t\"2\t3\""_s},
        {"a table of a quoted block at depth 1 carries the quote and the depth",
         blocks({{.title = "q"}, {.title = "Q", .depth = 1, .quote = true, .table = smallTable()}}),
         u"q  \n\n>   Q\n\n>   "_s + table, u"q\n  > Q\n  > A\tB\n  > 1\t\"2\t3\""_s},
    };
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both formats read the same blocks, so a difference between the two results comes from
        // the format alone.
        EXPECT_EQ(exported(c.column, CreatorDocumentExportFormat::markdown), c.markdown);
        EXPECT_EQ(exported(c.column, CreatorDocumentExportFormat::text), c.text);
    }
}

TEST(CreatorDocumentExport, EscapesTheTwentySpecialsInMarkdownOnly)
{
    // Backslashes are doubled once more by C++, so "\\*" in a row means a backslash and a star.
    // The last two rows hold characters that must pass unchanged, among them a surrogate pair that
    // must not be split.
    const struct {
        const char *title;
        const char *markdown;
    } cases[] = {
        {"&<>", "&amp;&lt;&gt;"},
        {"\\`*_{}[]()#+-.!|~", "\\\\\\`\\*\\_\\{\\}\\[\\]\\(\\)\\#\\+\\-\\.\\!\\|\\~"},
        {"a*b_c", "a\\*b\\_c"},
        {"1.5 < 2", "1\\.5 &lt; 2"},
        {"\"quoted\" 'single' $ % ^ = ; : , ? / @", "\"quoted\" 'single' $ % ^ = ; : , ? / @"},
        {"İstanbul 😀 ağaç", "İstanbul 😀 ağaç"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const QList<CreatorIdeaDocumentBlock> column = blocks({{.title = c.title}});
        EXPECT_EQ(exported(column, CreatorDocumentExportFormat::markdown), QString::fromUtf8(c.markdown));
        EXPECT_EQ(exported(column, CreatorDocumentExportFormat::text), QString::fromUtf8(c.title));
    }
}

// Tags nest in a fixed order from the outside in: link, style span, strike, underline, italic,
// bold. Keeping to it makes the output independent of how the marks were combined.
TEST(CreatorDocumentExport, WritesMarksStylesAndLinksAsNestedInlineHtml)
{
    // A fully opaque colour is written as #rrggbb, its alpha FF dropped.
    const DocumentInlineStyle red(0xFFFF0000, std::nullopt, std::nullopt, std::nullopt);
    const DocumentInlineStyle linkedRed(0xFFFF0000, std::nullopt, std::nullopt, u"https://example.com/?a=1&b=2"_s);
    // A translucent colour becomes rgba() with alpha as a fraction: 0x80 is 128, and 128 / 255
    // gives the 0.5019607843137255 expected below.
    const DocumentInlineStyle sized(std::nullopt, 0x80FFFF00, 18.5, std::nullopt);
    // Text is cut at each border of a mark or style run. With bold on 0 to 2 and red on 1 to 3,
    // "abcd" falls into a, b, c and d, and only b gets both. The tags are closed and reopened at a
    // cut, so they never overlap. Alignment wraps the whole line in a block span that stays behind
    // the "# " of a heading, and end alignment is written as right.
    const struct {
        const char *name;
        CreatorIdeaDocumentBlock block;
        const char *markdown;
    } cases[] = {
        {"bold inside italic", block({.title = "word", .marks = {{0, 4, bold | italic}}}), "<em><strong>word</strong></em>"},
        {"all four marks, bold innermost",
         block({.title = "w", .marks = {{0, 1, bold | italic | underline | strike}}}),
         "<s><u><em><strong>w</strong></em></u></s>"},
        {"a mark over part of the text, escaped inside", block({.title = "a*b c", .marks = {{0, 3, bold}}}),
         "<strong>a\\*b</strong> c"},
        {"a linked, coloured word: the link around the span around the word",
         block({.title = "go now", .marks = {{0, 2, italic}}, .styles = {{0, 2, linkedRed}}}),
         "<a href=\"https://example.com/?a=1&amp;b=2\"><span style=\"color:#ff0000\"><em>go</em></span></a> now"},
        {"runs of marks and styles cut each other",
         block({.title = "abcd", .marks = {{0, 2, bold}}, .styles = {{1, 3, red}}}),
         "<strong>a</strong><span style=\"color:#ff0000\"><strong>b</strong></span><span style=\"color:#ff0000\">c</span>d"},
        {"highlight and size", block({.title = "x", .styles = {{0, 1, sized}}}),
         "<span style=\"background-color:rgba(255,255,0,0.5019607843137255);font-size:18.5px\">x</span>"},
        {"a centred paragraph is a block span around its marks",
         block({.title = "mid", .marks = {{0, 3, bold}}, .alignment = DocumentAlignment::center}),
         "<span style=\"display:block;text-align:center\"><strong>mid</strong></span>"},
        {"a heading aligned to the end", block({.title = "H", .heading = 1, .alignment = DocumentAlignment::end}),
         "# <span style=\"display:block;text-align:right\">H</span>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exported({c.block}, CreatorDocumentExportFormat::markdown), QString::fromUtf8(c.markdown));
        // Plain text must equal the bare title, which shows that alignment, links and heading
        // level leave no trace in it.
        EXPECT_EQ(exported({c.block}, CreatorDocumentExportFormat::text), c.block.title);
    }
}

TEST(CreatorDocumentExport, RefusesInMarkdownWhatPlainTextDoesNotLookAt)
{
    // A mark run past the end of its title: Markdown cannot cut the text there, plain text
    // does not look at marks.
    const CreatorIdeaDocumentBlock overlong = block({.title = "ab", .marks = {{0, 5, bold}}});
    // The refusal comes from the export, as the block itself was built without complaint.
    EXPECT_THROW(exported({overlong}, CreatorDocumentExportFormat::markdown), FormatError);
    EXPECT_EQ(exported({overlong}, CreatorDocumentExportFormat::text), u"ab"_s);

    CreatorIdeaDocumentBlock negative = block({.title = "x"});
    negative.depth = -1;
    // Depth drives the indentation in both formats, so unlike an overlong mark it has to be
    // refused in each.
    for (const auto format : {CreatorDocumentExportFormat::markdown, CreatorDocumentExportFormat::text}) {
        // Caught by hand instead of with EXPECT_THROW because the argument name and message are
        // compared too. If nothing is thrown, the line after the call records the failure.
        try {
            exported({negative}, format);
            ADD_FAILURE() << "a negative depth was exported";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), u"block.depth"_s);
            EXPECT_EQ(error.message(), u"must be zero or greater"_s);
        }
    }
}

// Columns are ordered by index, and equal indexes keep the order they were given in, so the sort
// has to be stable.
TEST(CreatorDocumentExport, HeadsEachColumnWhenThereAreTwoOrMore)
{
    const QList<CreatorIdeaDocumentBlock> first = blocks({{.title = "a"}, {.title = "b"}});
    const QList<CreatorIdeaDocumentBlock> second = blocks({{.title = "c", .list = bullet}});
    // The heading number is the index plus one, not the position: two columns with index 4 are
    // both headed 5. Each column is written on its own, so its last paragraph has no hard break,
    // and an empty line separates it from the next heading. An empty column at the end adds
    // nothing after its heading.
    const struct {
        const char *name;
        QList<CreatorDocumentExportColumn> columns;
        QString markdown;
    } cases[] = {
        {"no column", {}, u""_s},
        {"one column has no heading, whatever its index", {CreatorDocumentExportColumn(3, first)}, u"a  \nb"_s},
        {"columns in index order, numbered from 1",
         {CreatorDocumentExportColumn(1, second), CreatorDocumentExportColumn(0, first)},
         u"--- 1. sütun ---\na  \nb\n\n--- 2. sütun ---\n- c"_s},
        {"an empty second column is its heading alone at the end",
         {CreatorDocumentExportColumn(0, first), CreatorDocumentExportColumn(1, {})},
         u"--- 1. sütun ---\na  \nb\n\n--- 2. sütun ---"_s},
        {"equal indexes keep the given order",
         {CreatorDocumentExportColumn(4, second), CreatorDocumentExportColumn(4, first)},
         u"--- 5. sütun ---\n- c\n\n--- 5. sütun ---\na  \nb"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exportCreatorDocument(c.columns, CreatorDocumentExportFormat::markdown), c.markdown);
    }
    // Plain text uses the same column headings and the same empty line between columns; only the
    // blocks below them differ.
    EXPECT_EQ(exportCreatorDocument({CreatorDocumentExportColumn(0, first), CreatorDocumentExportColumn(1, second)},
                                    CreatorDocumentExportFormat::text),
              u"--- 1. sütun ---\na\nb\n\n--- 2. sütun ---\n• c"_s);
}

// The index is checked when the column is made, so an export never receives a negative one and its
// heading numbers start at 1 or above.
TEST(CreatorDocumentExportColumn, RefusesANegativeIndex)
{
    try {
        CreatorDocumentExportColumn(-1, {});
        ADD_FAILURE() << "a negative index was accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), u"index"_s);
        EXPECT_EQ(error.message(), u"must be zero or greater"_s);
    }
}

} // namespace
} // namespace orvel
