/*
 * Holds the PDF projection to the geometry the editor itself produces for the same blocks. The
 * larger tests lay a document out twice, once through EditorA4View and once through the
 * projection, reduce both to lists in page coordinates and compare them entry by entry, so the
 * order of the entries counts as well as their place. Others project small documents whose pages,
 * decorations or refusals are known beforehand. The last ones call the detail functions with
 * hand-made boxes or altered cell measurements, to reach cases that a real layout would not give
 * on demand.
 */
#include "editor/pdf/creator_document_pdf_projection.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_projection_detail.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "editor/tables/editor_table_layout_preparation.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "pdf_document_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using namespace pdf_test;

const EditorPageGeometry &a4() { return EditorPageGeometry::a4(); }

// Puts the blocks into a single column. The fonts are loaded before the projection, as its
// measurements depend on them; the call is repeated here so that a test can run alone.
CreatorDocumentPdfLayout projected(QList<CreatorIdeaDocumentBlock> blocks)
{
    ensureEditorDocumentFontsLoaded();
    return projectCreatorDocumentPdfLayout(oneColumn(std::move(blocks)));
}

// The document as the editor's A4 view lays it out in a window wider than a page.
struct EditorA4View {
    // The controller is declared before the layout, so it is built first, and `configure` in the
    // body can read its rows and line starts. It is also destroyed after the layout.
    explicit EditorA4View(const QList<CreatorIdeaDocumentBlock> &blocks) : controller(blocks)
    {
        ensureEditorDocumentFontsLoaded();
        layout.configure({.rows = controller.rowList(),
                          .lineStarts = controller.lineStartList(),
                          .baseStyle = EditorPagedViewportLayout::documentTextStyle(),
                          .width = 1200});
    }
    // Dereferences the plan directly, so it relies on the constructor having configured the layout
    // with pages.
    const EditorPagePlan &plan() const { return *layout.pagePlan(); }
    // The top of the page on the canvas where all pages share one vertical axis. Subtracting it
    // turns a canvas y into a y on the page, which is what the projection uses.
    double pageTop(int page) const { return a4().canvasPageRectAt(page).top(); }

    EditorDocumentController controller;
    EditorPagedViewportLayout layout;
};

// One printed line: its page, where its text starts, its baseline and its text.
struct PrintedLine {
    // An index from 0. Both `x` and `baseline` are measured from the corner of this page, so lines
    // from the editor and from the projection can be compared directly.
    int page = 0;
    double x = 0;
    double baseline = 0;
    QString text;
};

// The lines the editor paints on each page, as the screen asks for them: the text fragments of
// the page, each paragraph line whose baseline falls inside its fragment, then the row's marker.
QList<PrintedLine> paintedLines(EditorA4View &view)
{
    QList<PrintedLine> lines;
    for (const EditorPage &page : view.plan().pages()) {
        const double pageTop = view.pageTop(page.index);
        const double originX = view.layout.pageOriginX();
        for (const EditorRowLayout &row : view.layout.measureRange(page.canvasRect.top(), page.canvasRect.height())) {
            // Asking for a page's range can also return fragments that lie on a neighbouring page;
            // the centre of the clip rectangle decides which page a fragment belongs to. Rows
            // without a clip rectangle are skipped here, before anything of theirs is
            // dereferenced.
            if (!row.clipRect || !page.canvasRect.contains(row.clipRect->center()))
                continue;
            const EditorTextParagraph &paragraph = *row.painter;
            for (const EditorLineMetrics &metrics : paragraph.lineMetrics()) {
                // The paragraph lists all its lines whichever page is asked for, so a row that
                // crosses a break comes up on both pages with the same metrics. The baseline test
                // below leaves each page the lines that fall inside its own fragment.
                const double baseline = row.textTop + metrics.baseline;
                if (baseline < row.clipRect->top() || baseline > row.clipRect->bottom())
                    continue;
                // A hard break is counted in the line's end offset but is not painted. A line from
                // 0 to 8 that ends in one yields the 7 characters from 0 to 6.
                const int end = metrics.hardBreak ? metrics.endOffset - 1 : metrics.endOffset;
                const QString text = paragraph.plainText().mid(metrics.startOffset, end - metrics.startOffset);
                if (!text.isEmpty())
                    lines.append({page.index, row.textLeft - originX + metrics.left, baseline - pageTop, text});
            }
            // The marker is added after the text lines of its row. The comparison goes by index,
            // so this order has to match the order in which the projection emits its runs.
            if (row.markerPainter)
                lines.append({page.index, row.markerOffset->x() - originX,
                              row.markerOffset->y() + row.markerPainter->alphabeticBaseline() - pageTop,
                              row.markerPainter->plainText()});
        }
    }
    return lines;
}

// The projection's runs outside tables, joined into lines where one run continues the one before.
QList<PrintedLine> printedLines(const CreatorDocumentPdfLayout &layout)
{
    QList<PrintedLine> lines;
    // The right edge of the last run taken, whether it opened a line or was joined to one.
    double lastRight = 0;
    for (int page = 0; page < layout.pages().size(); ++page) {
        for (const CreatorDocumentPdfTextRun &run : layout.pages()[page].textRuns()) {
            // Runs with clip bounds belong to table cells, which the editor side of the comparison
            // does not list either.
            if (run.clipBounds)
                continue;
            // A change of style splits a painted line into several runs. In the styled paragraph
            // of mixedDocument the marks cut the text at 12, 17, 21 and 25, and the pieces share a
            // page and a baseline, each starting where the one before ended. A list marker also
            // shares the baseline but does not start at that edge, so it stays a line of its own.
            if (!lines.isEmpty() && lines.last().page == page && lines.last().baseline == run.baseline &&
                std::abs(run.x - lastRight) < 1e-6)
                lines.last().text += run.text;
            else
                lines.append({page, run.x, run.baseline, run.text});
            lastRight = run.bounds.right();
        }
    }
    return lines;
}

// The largest difference in px allowed between a coordinate of the editor and the same one in the
// projection. It absorbs rounding, while a line or cell placed by another rule would exceed it.
constexpr double kGeometryTolerance = 0.02;

// One document with a heading, inline styles, both list kinds, a wrapped nested item, a ticked
// to-do, a quote and tables, so that one comparison covers every kind of row used here.
QList<CreatorIdeaDocumentBlock> mixedDocument()
{
    // The format ranges count UTF-16 units with the end excluded: 12 to 17 is "kalın" and 21 to 25
    // is "eğik". Editing this sentence means moving them.
    const QString styled = u"Bir satırda kalın ve eğik sözcükler, sonra başka bir renk."_s;
    QList<CreatorIdeaDocumentBlock> blocks{
        heading(u"Plan"_s, 1),
        formatted(styled, DocumentTextFormat(0, {{12, 17, int(DocumentTextMark::bold)},
                                                 {21, 25, int(DocumentTextMark::italic)}})),
        listItem(u"Birinci"_s, DocumentListStyle::numbered),
        listItem(u"İç madde, sayfanın sağ kenarına kadar uzanıp bir alt satıra sarılacak kadar uzun bir metin "
                 u"taşıyan bir liste maddesi"_s,
                 DocumentListStyle::bullet, 1),
        todo(u"Bitmiş iş"_s, true),
        quoted(u"Alıntı"_s),
    };
    // The repeated lines push the tables down to different heights, so that page breaks fall
    // inside paragraphs and tables. The tests assert that at least three pages result and that
    // table cells stand on neighbouring pages. Only the first table has a header row.
    for (int i = 0; i < 3; ++i) {
        blocks.append(paragraph(softLines(u"Satır"_s, 30)));
        blocks.append(tableBlock(u"t%1"_s.arg(i), 6, 3, i == 0, [](const QString &id, int r, int c) {
            return DocumentTableCell(id, c == 1 ? u"Uzun bir hücre metni, iki satıra sarılır"_s
                                                : u"Hücre %1.%2"_s.arg(r).arg(c));
        }));
    }
    return blocks;
}

TEST(CreatorDocumentPdfProjection, EveryLineStandsOnTheBaselineTheEditorPaintsIt)
{
    const QList<CreatorIdeaDocumentBlock> blocks = mixedDocument();
    EditorA4View view(blocks);
    const QList<PrintedLine> painted = paintedLines(view);
    const CreatorDocumentPdfLayout layout = projected(blocks);
    const QList<PrintedLine> printed = printedLines(layout);

    // Fewer pages would leave the break handling untested, so a shrunken mixedDocument fails here
    // instead of passing quietly.
    ASSERT_GE(view.plan().pages().size(), 3);
    ASSERT_EQ(layout.pages().size(), view.plan().pages().size());
    // The sizes are asserted before the loop, because it reads both lists with one index.
    ASSERT_EQ(printed.size(), painted.size());
    for (qsizetype i = 0; i < painted.size(); ++i) {
        SCOPED_TRACE(painted[i].text.toStdString());
        EXPECT_EQ(printed[i].page, painted[i].page);
        EXPECT_EQ(printed[i].text, painted[i].text);
        EXPECT_NEAR(printed[i].baseline, painted[i].baseline, kGeometryTolerance);
        EXPECT_NEAR(printed[i].x, painted[i].x, kGeometryTolerance);
    }
}

TEST(CreatorDocumentPdfProjection, EveryCellHasTheRectangleOfItsBandOnItsPage)
{
    const QList<CreatorIdeaDocumentBlock> blocks = mixedDocument();
    EditorA4View view(blocks);
    // One list of cell rectangles for each page, filled in the order of rows, bands and cells. The
    // projection has to emit its cells in the same order to match by index.
    QList<QList<QRectF>> expected(view.plan().pages().size());
    for (int row = 0; row < view.controller.rows().size(); ++row) {
        if (!view.controller.rows()[row].table())
            continue;
        for (const EditorTablePageBandFragment &band : view.layout.measuredTableForRow(row)->pageBandFragments(view.plan())) {
            const int page = band.fragment.pageIndex;
            // A cell's left is relative to the table, so the page margin is added, and its top
            // goes from canvas to page coordinates. The height is that of the band, not of the
            // whole cell: a cell split over two bands contributes two rectangles.
            for (const EditorTableCellBandFragment &cell : band.band.cells)
                expected[page].append(QRectF(a4().marginLeft() + cell.cell->left, band.rect.top() - view.pageTop(page),
                                             cell.cell->width, band.rect.height()));
        }
    }
    const CreatorDocumentPdfLayout layout = projected(blocks);
    ASSERT_EQ(layout.pages().size(), expected.size());
    bool splitTable = false;
    for (qsizetype page = 0; page < expected.size(); ++page) {
        SCOPED_TRACE(page);
        QList<QRectF> cells;
        // Cell rectangles carry no stroke colour, while the box of a to-do does, which keeps the
        // to-do in this document out of the count.
        for (const CreatorDocumentPdfVectorRect &rectangle : layout.pages()[page].rectangles())
            if (!rectangle.strokeColor)
                cells.append(rectangle.rect);
        ASSERT_EQ(cells.size(), expected[page].size());
        for (qsizetype i = 0; i < cells.size(); ++i) {
            EXPECT_NEAR(cells[i].left(), expected[page][i].left(), kGeometryTolerance);
            EXPECT_NEAR(cells[i].top(), expected[page][i].top(), kGeometryTolerance);
            EXPECT_NEAR(cells[i].right(), expected[page][i].right(), kGeometryTolerance);
            EXPECT_NEAR(cells[i].bottom(), expected[page][i].bottom(), kGeometryTolerance);
        }
        // Each cell's text is cut at its cell and stands inside it.
        for (const CreatorDocumentPdfTextRun &run : layout.pages()[page].textRuns()) {
            if (!run.clipBounds)
                continue;
            EXPECT_TRUE(cells.contains(*run.clipBounds));
            EXPECT_GT(run.baseline, run.clipBounds->top());
            EXPECT_LT(run.baseline, run.clipBounds->bottom());
        }
        splitTable = splitTable || (page > 0 && !cells.isEmpty() && !expected[page - 1].isEmpty());
    }
    EXPECT_TRUE(splitTable) << "no table runs over a page break";
}

// Whether a point lies within the body grown by the allowance.
bool withinAllowance(QPointF point)
{
    // The body starts at about 68.03 px on the left, so a point at 66.78 still passes and one at
    // 66.73 does not.
    const QRectF body = detail::creatorDocumentPdfPageBody(a4()).adjusted(-1.25, -1.25, 1.25, 1.25);
    return point.x() >= body.left() && point.x() <= body.right() && point.y() >= body.top() &&
           point.y() <= body.bottom();
}

// Two opposite corners are enough, as both rectangles are parallel to the axes.
bool withinAllowance(const QRectF &rect) { return withinAllowance(rect.topLeft()) && withinAllowance(rect.bottomRight()); }

TEST(CreatorDocumentPdfProjection, NothingLeavesThePageBodyBeyondTheAllowance)
{
    QList<CreatorIdeaDocumentBlock> blocks = mixedDocument();
    // The deepest indent the editor gives, and a word longer than a line.
    for (int depth = 0; depth < 40; ++depth)
        blocks.append(listItem(u"Derin madde %1"_s.arg(depth), DocumentListStyle::bullet, depth));
    // A run of 300 letters has no space to wrap at, so it has to be broken inside the word to stay
    // within the body.
    blocks.append(paragraph(QString(u"x"_s).repeated(300)));
    const CreatorDocumentPdfLayout layout = projected(blocks);
    for (qsizetype page = 0; page < layout.pages().size(); ++page) {
        SCOPED_TRACE(page);
        for (const CreatorDocumentPdfTextRun &run : layout.pages()[page].textRuns()) {
            EXPECT_TRUE(withinAllowance(run.bounds)) << run.text.toStdString();
            if (run.clipBounds) {
                EXPECT_TRUE(withinAllowance(*run.clipBounds));
            }
        }
        for (const CreatorDocumentPdfVectorLine &line : layout.pages()[page].lines())
            EXPECT_TRUE(withinAllowance(line.start) && withinAllowance(line.end));
        for (const CreatorDocumentPdfVectorRect &rectangle : layout.pages()[page].rectangles())
            EXPECT_TRUE(withinAllowance(rectangle.rect));
    }
}

// Gives one entry for each run, in the page's own order. For unstyled paragraphs outside tables
// that means one entry for each printed line, which the page break test relies on.
QStringList pageTexts(const CreatorDocumentPdfPage &page)
{
    QStringList texts;
    for (const CreatorDocumentPdfTextRun &run : page.textRuns())
        texts.append(run.text);
    return texts;
}

TEST(CreatorDocumentPdfProjection, ColumnsStartOnPagesOfTheirOwnInIndexOrder)
{
    ensureEditorDocumentFontsLoaded();
    // The columns are passed as 2, 0, 1, so pages in the order of the argument would put "Üçüncü"
    // first and fail the checks below.
    const CreatorDocumentPdfLayout layout = projectCreatorDocumentPdfLayout(
        {CreatorDocumentExportColumn(2, {paragraph(u"Üçüncü"_s)}), CreatorDocumentExportColumn(0, {}),
         CreatorDocumentExportColumn(1, {paragraph(u"İkinci"_s)})});
    ASSERT_EQ(layout.pages().size(), 3);
    EXPECT_EQ(layout.pages()[0], CreatorDocumentPdfPage()) << "an empty column still gives its page";
    EXPECT_EQ(pageTexts(layout.pages()[1]), QStringList{u"İkinci"_s});
    EXPECT_EQ(pageTexts(layout.pages()[2]), QStringList{u"Üçüncü"_s});
    // Both columns begin at the top of a fresh page, so their first baselines are equal, with no
    // trace of the height of the column before.
    EXPECT_EQ(layout.pages()[1].textRuns()[0].baseline, layout.pages()[2].textRuns()[0].baseline);
}

TEST(CreatorDocumentPdfProjection, AParagraphOverAPageBreakPrintsEachLineOnceWithoutItsBreak)
{
    const CreatorDocumentPdfLayout layout = projected({paragraph(softLines(u"Satır"_s, 70))});
    ASSERT_EQ(layout.pages().size(), 2);
    const QStringList first = pageTexts(layout.pages()[0]);
    const QStringList second = pageTexts(layout.pages()[1]);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Splitting at U+2028 gives the source lines without their separators. Equality with the two
    // pages put together shows that no line is lost, repeated at the break, or printed with its
    // separator.
    EXPECT_EQ(first + second, softLines(u"Satır"_s, 70).split(QChar(0x2028)));
    // The second page starts at its top margin, with the line's ascent above the baseline.
    const CreatorDocumentPdfTextRun &top = layout.pages()[1].textRuns().first();
    EXPECT_NEAR(top.bounds.top(), a4().marginTop(), 1.0);
}

TEST(CreatorDocumentPdfProjection, DecorationsOfARowOverAPageBreak)
{
    // A completed to-do and a quote, each long enough to cross from page 1 to page 2.
    const CreatorDocumentPdfLayout todoPages = projected({todo(softLines(u"İş"_s, 70), true)});
    ASSERT_EQ(todoPages.pages().size(), 2);
    // The box and its tick stand beside the start of the to-do, so page 1 has them once and page
    // 2, checked further down, has none.
    ASSERT_EQ(todoPages.pages()[0].rectangles().size(), 1);
    const CreatorDocumentPdfVectorRect &box = todoPages.pages()[0].rectangles()[0];
    EXPECT_EQ(box.strokeColor, std::optional<QRgb>(0xFF8B8B8B));
    EXPECT_EQ(box.fillColor, std::nullopt);
    EXPECT_EQ(box.rect.size(), QSizeF(16, 16));
    ASSERT_EQ(todoPages.pages()[0].lines().size(), 2);
    const CreatorDocumentPdfVectorLine &down = todoPages.pages()[0].lines()[0];
    const CreatorDocumentPdfVectorLine &up = todoPages.pages()[0].lines()[1];
    // Measured from the corner of the 16 px box, the tick goes from (2, 8) down to (6.72, 14) and
    // then up to (14, 2). The second stroke starts exactly where the first ends, so the corner has
    // no gap.
    EXPECT_EQ(down.start, QPointF(box.rect.left() + 2, box.rect.center().y()));
    EXPECT_EQ(down.end, QPointF(box.rect.left() + 0.42 * 16, box.rect.bottom() - 2));
    EXPECT_EQ(up.start, down.end);
    EXPECT_EQ(up.end, QPointF(box.rect.right() - 2, box.rect.top() + 2));
    EXPECT_EQ(down.color, 0xFF777777);
    EXPECT_EQ(down.width, 1.4);
    EXPECT_TRUE(todoPages.pages()[1].rectangles().isEmpty());
    EXPECT_TRUE(todoPages.pages()[1].lines().isEmpty());

    const CreatorDocumentPdfLayout quotePages = projected({quoted(softLines(u"Alıntı"_s, 70))});
    ASSERT_EQ(quotePages.pages().size(), 2);
    // Unlike the to-do's box, the bar of a quote is drawn again on each page, cut to the part of
    // the quote that stands there.
    for (const CreatorDocumentPdfPage &page : quotePages.pages()) {
        ASSERT_EQ(page.lines().size(), 1);
        const CreatorDocumentPdfVectorLine &bar = page.lines()[0];
        EXPECT_EQ(bar.start.x(), bar.end.x());
        EXPECT_EQ(bar.width, 1.5);
        // The bar runs beside the page's first and last line of the quote.
        EXPECT_LE(bar.start.y(), page.textRuns().first().bounds.top() + 0.01);
        EXPECT_GE(bar.end.y(), page.textRuns().last().bounds.bottom() - 0.01);
    }
}

// Compares the two heights exactly, so it holds only for lines whose ends were given the very same
// y.
bool isHorizontal(const CreatorDocumentPdfVectorLine &line) { return line.start.y() == line.end.y(); }

TEST(CreatorDocumentPdfProjection, ATableRowBrokenBetweenBandsIsClosedAtThePageCut)
{
    // One cell of 80 lines: one table row whose bands run over the page break.
    const CreatorDocumentPdfLayout layout = projected({tableBlock(u"t"_s, 1, 2, false, [](const QString &id, int, int c) {
        // The cell text uses newlines for its breaks, so the separators from softLines are
        // replaced. The second cell has a single line, which leaves the first to set the height of
        // the row.
        return DocumentTableCell(id, c == 0 ? softLines(u"Satır"_s, 80).replace(QChar(0x2028), u'\n') : u"Yan"_s);
    })});
    ASSERT_EQ(layout.pages().size(), 2);
    for (const CreatorDocumentPdfPage &page : layout.pages()) {
        QList<double> horizontals;
        for (const CreatorDocumentPdfVectorLine &line : page.lines())
            if (isHorizontal(line))
                horizontals.append(line.start.y());
        // The row's top or the cut above, and the cut or the row's bottom below: none between bands.
        ASSERT_EQ(horizontals.size(), 2);
        double top = page.rectangles().first().rect.top();
        double bottom = top;
        // The rectangles come band by band, so the lowest edge on the page has to be searched for;
        // the first rectangle already gives the highest one.
        for (const CreatorDocumentPdfVectorRect &cell : page.rectangles())
            bottom = std::max(bottom, cell.rect.bottom());
        EXPECT_EQ(horizontals[0], top);
        EXPECT_EQ(horizontals[1], bottom);
    }
}

TEST(CreatorDocumentPdfProjection, HeaderCellsAreGreyOnlyWhenTheTableHasAHeaderRow)
{
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        const CreatorDocumentPdfLayout layout = projected({tableBlock(u"t"_s, 3, 2, header, [](const QString &id, int r, int c) {
            return DocumentTableCell(id, u"%1.%2"_s.arg(r).arg(c));
        })});
        ASSERT_EQ(layout.pages().size(), 1);
        const QList<CreatorDocumentPdfVectorRect> &cells = layout.pages()[0].rectangles();
        // Three rows of two columns, each row in a single band, give exactly six rectangles.
        ASSERT_EQ(cells.size(), 6);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // Cells come row by row, so with two columns the indexes 0 and 1 are the header row
            // and 2 to 5 are body cells. Without a header row none of the six has a fill.
            EXPECT_EQ(cells[i].fillColor, header && i < 2 ? std::optional<QRgb>(0xFFEEEEEE) : std::nullopt) << i;
            EXPECT_EQ(cells[i].strokeColor, std::nullopt);
        }
    }
}

enum class Refusal { none, unsupportedContent, state };

// Runs `action` and says how it failed, keeping the message.
Refusal refusalOf(const std::function<void()> &action, QString &message)
{
    // An exception of another type is not caught and fails the test that called. `message` is
    // written only on a refusal, so callers pass a fresh string for each case; otherwise an
    // earlier text would remain.
    try {
        action();
    } catch (const PdfUnsupportedContentError &error) {
        message = error.message();
        return Refusal::unsupportedContent;
    } catch (const StateError &error) {
        message = error.message();
        return Refusal::state;
    }
    return Refusal::none;
}

const QString kRightToLeft = u"PDF aktarımı şu anda sağdan sola metin şekillendirmesini desteklemiyor."_s;

TEST(CreatorDocumentPdfProjection, RefusesRightToLeftTextWhereverItStands)
{
    const struct {
        const char *name;
        CreatorIdeaDocumentBlock block;
    } cases[] = {
        {"an Arabic paragraph", paragraph(u"مرحبا بالعالم"_s)},
        {"Hebrew inside a Latin line", paragraph(u"Toplantı שלום notu"_s)},
        {"Arabic in a table cell",
         tableBlock(u"t"_s, 1, 2, false, [](const QString &id, int, int c) {
             return DocumentTableCell(id, c == 0 ? u"Tamam"_s : u"مرحبا"_s);
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        // The first paragraph is plain Latin text that projects without trouble, so the refusal
        // can only come from the block of the case.
        EXPECT_EQ(refusalOf([&] { projected({paragraph(u"Önce bir satır"_s), c.block}); }, message),
                  Refusal::unsupportedContent);
        EXPECT_EQ(message, kRightToLeft);
    }
}

// A measured line of one run of text whose boxes the case gives; y from 0 to 20.
struct MeasuredLineCase {
    const char *name;
    QString text;
    QList<EditorTextBox> boxes;
    // Set for text in a table cell and left empty for text outside tables.
    std::optional<QRectF> clip;
    Refusal refusal;
    QString message;
    // How many runs the call should have appended; the refused cases expect 0, so a refusal must
    // leave the list as it was.
    int runs;
};

TEST(CreatorDocumentPdfProjection, AMeasuredLineIsPrintedOnlyAsOneLeftToRightBoxInsideTheBody)
{
    const QRectF body = detail::creatorDocumentPdfPageBody(a4());
    const double left = body.left();
    // Each box spans y from 0 to 20, the same as the line measured below, so it counts as the
    // line's own.
    const auto box = [](double left, double width, Qt::LayoutDirection direction = Qt::LeftToRight) {
        return EditorTextBox{QRectF(left, 0, width, 20), direction};
    };
    // The body grown by 1.25 px on every side, as the messages print it.
    const QString allowed =
        u"Rect.fromLTRB(66.78149606299213, 66.78149606299213, 726.9192913385828, 1055.738188976378)"_s;
    // The two cases at the left edge enclose the limit: 1.25 px past it is printed and 1.3 px is
    // refused. The cell clip runs from 1000 to 1060 and so passes the allowed bottom of about
    // 1055.74. The box that starts at y 20 only touches the bottom of the line, which is why it
    // does not count as a second box.
    const MeasuredLineCase cases[] = {
        {"one box", u"Metin"_s, {box(100, 40)}, std::nullopt, Refusal::none, {}, 1},
        {"reaching 1.25 px past the left edge", u"Metin"_s, {box(left - 1.25, 40)}, std::nullopt, Refusal::none, {}, 1},
        {"a box that overlaps the line only at its edge is not the line's", u"Metin"_s,
         {box(100, 40), EditorTextBox{QRectF(100, 20, 40, 20), Qt::LeftToRight}}, std::nullopt, Refusal::none, {}, 1},
        {"only a line break, without a box", u"\u2028"_s, {}, std::nullopt, Refusal::none, {}, 0},
        {"two boxes on one line", u"Metin"_s, {box(100, 20), box(130, 20)}, std::nullopt, Refusal::unsupportedContent,
         u"Tek bir görsel satırda bölünmüş metin şekillendirmesi desteklenmiyor."_s, 0},
        {"a right-to-left box", u"Metin"_s, {box(100, 40, Qt::RightToLeft)}, std::nullopt, Refusal::unsupportedContent,
         kRightToLeft, 0},
        {"text without a box", u"Metin"_s, {}, std::nullopt, Refusal::state,
         u"A rich-text segment has no measured PDF geometry."_s, 0},
        {"reaching 1.3 px past the left edge", u"Metin"_s, {box(left - 1.3, 40)}, std::nullopt, Refusal::state,
         u"A measured text run escaped its physical PDF page body: Rect.fromLTRB(66.73149606299214, 100.0, "_s
         u"106.73149606299214, 120.0) outside "_s + allowed + u"."_s,
         0},
        {"a cell reaching past the bottom", u"Metin"_s, {box(100, 40)}, QRectF(100, 1000, 50, 60), Refusal::state,
         u"A table-cell clip escaped its physical PDF page body: Rect.fromLTRB(100.0, 1000.0, 150.0, 1060.0) "_s
         u"outside "_s + allowed + u"."_s,
         0},
    };
    for (const MeasuredLineCase &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorTextSpan span{.text = c.text};
        // The measuring function ignores the range it is asked for and returns the boxes of the
        // case, so a case can pair a text with geometry that no font would produce.
        const detail::CreatorDocumentPdfMeasuredText text{span, span.text, [&c](int, int) { return c.boxes; }};
        const EditorVisualLine line{.range = {0, static_cast<int>(c.text.size())}, .top = 0, .bottom = 20, .baseline = 15};
        QList<CreatorDocumentPdfTextRun> runs;
        QString message;
        EXPECT_EQ(refusalOf(
                      [&] {
                          detail::appendCreatorDocumentPdfTextLine(
                              runs, line, line.range, text,
                              {.body = body, .xOrigin = 0, .yOffset = 100, .clipBounds = c.clip});
                      },
                      message),
                  c.refusal);
        EXPECT_EQ(message.toStdString(), c.message.toStdString());
        EXPECT_EQ(runs.size(), c.runs);
    }
}

TEST(CreatorDocumentPdfProjection, ARunCarriesItsSliceStyle)
{
    const EditorTextSpan span{.text = u"düz "_s,
                              .children = {{.text = u"kalın eğik"_s,
                                            .style = {.fontSize = -18.0, .fontWeight = 700, .italic = true,
                                                      .color = 0xFFC62828, .background = 0xFFFFF59D,
                                                      .decoration = int(EditorTextDecoration::underline) |
                                                                    int(EditorTextDecoration::lineThrough)}}}};
    const QString plain = span.toPlainText();
    const detail::CreatorDocumentPdfMeasuredText text{
        span, plain, [](int start, int end) { return QList<EditorTextBox>{{QRectF(start * 8, 2, (end - start) * 8, 18)}}; }};
    const EditorVisualLine line{.range = {0, static_cast<int>(plain.size())}, .top = 0, .bottom = 20, .baseline = 15};
    QList<CreatorDocumentPdfTextRun> runs;
    detail::appendCreatorDocumentPdfTextLine(runs, line, line.range, text,
                                             {.body = detail::creatorDocumentPdfPageBody(a4()), .xOrigin = 100, .yOffset = 200});
    ASSERT_EQ(runs.size(), 2);
    // Characters 0 to 4 are 32 px wide and start at the x origin of 100. The y offset of 200 gives
    // a baseline of 200 + 15 and a top of 200 + 2. The span sets no style, so the face, size and
    // colour are the defaults.
    const CreatorDocumentPdfTextRun plainRun{.text = u"düz "_s, .x = 100, .baseline = 215,
                                             .bounds = QRectF(100, 202, 32, 18), .fontFace = CreatorDocumentPdfFontFace::regular,
                                             .fontSize = 14, .color = 0xFF171717};
    EXPECT_EQ(runs[0], plainRun);
    // Starts at 100 + 4 * 8 = 132 and is 10 * 8 = 80 px wide, directly after the first run. Weight
    // 700 together with italic selects the bold italic face, and the two decoration bits become
    // two separate flags.
    const CreatorDocumentPdfTextRun styledRun{.text = u"kalın eğik"_s, .x = 132, .baseline = 215,
                                              .bounds = QRectF(132, 202, 80, 18),
                                              .fontFace = CreatorDocumentPdfFontFace::boldItalic, .fontSize = 18,
                                              .color = 0xFFC62828, .backgroundColor = 0xFFFFF59D, .underline = true,
                                              .strikeThrough = true};
    EXPECT_EQ(runs[1], styledRun);
}

TEST(CreatorDocumentPdfProjection, ACellWhoseLinesDifferFromTheTablesMeasurementIsRefused)
{
    ensureEditorDocumentFontsLoaded();
    const EditorTableCellLayout measured = EditorTableLayoutPreparation::measureCell(
        EditorPagedViewportLayout::documentTextStyle(), 0, false, 0,
        DocumentTableCell(u"c"_s, u"İki satıra sarılacak kadar uzun bir hücre metni"_s), 1.0, 0, 120);
    // The second line is altered below, so the text has to wrap at the width of 120.
    ASSERT_GE(measured.lines.size(), 2);
    // The untouched measurement is accepted, which shows that the refusals below come from the
    // changes alone.
    EXPECT_TRUE(detail::creatorDocumentPdfCellTextLayout(measured)->matchesLines(measured.lines));

    EditorTableCellLayout shifted = measured;
    // Moves one stored baseline by 0.05 while text and width stay the same, so a fresh layout of
    // the cell no longer agrees with the stored lines.
    shifted.lines[1].baseline += 0.05;
    EditorTableCellLayout narrower = measured;
    // The reverse case: the stored lines are kept, but at half the width the text wraps
    // differently when it is laid out again.
    narrower.textWidth = 60;
    for (const EditorTableCellLayout *cell : {&shifted, &narrower}) {
        QString message;
        EXPECT_EQ(refusalOf([&] { detail::creatorDocumentPdfCellTextLayout(*cell); }, message), Refusal::state);
        EXPECT_EQ(message, u"A table cell diverged from the shared measured line plan."_s);
    }
}

} // namespace
} // namespace orvel
