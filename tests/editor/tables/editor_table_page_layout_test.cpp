/*
 * Checks how a document table is measured for paged layout and then spread over the pages of a
 * plan. A table value is built from plain strings, a preparation measures it step by step until
 * step() returns true, and the result holds sections of rows, rows of bands and bands of cell
 * fragments. The measured table also supplies a flow block, whose break offsets tell pagination
 * where a page may end; pageBandFragments() then maps the bands onto the finished plan. A plan has
 * to be made for the same body width as the table, or the mapping refuses it.
 */
#include "core/errors/errors.h"
#include "domain/document/document_text_format.h"
#include "editor/layout/editor_page_plan_errors.h"
#include "editor/tables/editor_table_layout_preparation.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;
using namespace orvel;

namespace {

// Default body width of the measurements here. The expected column widths come from dividing it: a
// quarter is 164.40944881889766 and a half is 328.8188976377953, so a change here means changing
// those literals too.
constexpr double kA4Body = 657.6377952755906;

// Builds a cell format that varies just the block style; alignment stays at start. An empty
// lineHeight is passed on as empty, so a case has to give 1.0 itself to get tight lines.
DocumentTextFormat blockFormat(bool quote, DocumentListStyle list, double spaceBefore = 0, double spaceAfter = 0,
                               std::optional<double> lineHeight = std::nullopt)
{
    return DocumentTextFormat().withStyle(
        DocumentTextStyle(DocumentBlockStyle(quote, list, DocumentAlignment::start, lineHeight, spaceBefore, spaceAfter)));
}

// A table of `rows` (cell texts row by row), every cell in `format`.
DocumentTable tableOf(const QList<QStringList> &rows, bool header = false, const DocumentTextFormat &format = {})
{
    // Ids are made from positions: the cell in row 1, column 0 is r1c0. The removal and reuse
    // tests find rows, columns and cells by these ids. The first row sets the number of columns,
    // so `rows` must not be empty.
    QStringList columns;
    for (int c = 0; c < rows.first().size(); ++c)
        columns << u"c%1"_s.arg(c);
    QList<DocumentTableRow> tableRows;
    for (int r = 0; r < rows.size(); ++r) {
        QList<DocumentTableCell> cells;
        for (int c = 0; c < rows[r].size(); ++c)
            cells << DocumentTableCell(u"r%1c%2"_s.arg(r).arg(c), rows[r][c], format);
        tableRows << DocumentTableRow(u"r%1"_s.arg(r), cells);
    }
    return DocumentTable(u"t"_s, columns, tableRows, header);
}

QList<QStringList> grid(int rows, int columns, const QString &text = u"hücre"_s)
{
    return QList<QStringList>(rows, QStringList(columns, text));
}

EditorMeasuredTableLayout measured(const DocumentTable &table, double bodyWidth = kA4Body,
                                   EditorTextStyle base = defaultEditorTextStyle(), int key = -1)
{
    // step() does one piece of work and returns true once the last one is done, which is why the
    // loop has no body. The result is dereferenced without a check; a refused measurement throws
    // out of the loop before it gets that far.
    EditorTableLayoutPreparation preparation(key, base, table, 1.0, bodyWidth);
    while (!preparation.step()) {
    }
    return *preparation.result();
}

double lineHeight(const EditorVisualLine &line) { return line.bottom - line.top; }

} // namespace

TEST(EditorTableLayout, CutsColumnsIntoSectionsThatFitTheBody)
{
    struct Case {
        const char *name;
        double bodyWidth;
        int columns;
        QList<int> sectionColumns;
        QList<double> columnWidths;
    };
    // The expected cuts agree with a least column width of 140: 657.6 / 140 gives four columns,
    // 280 / 140 gives two and 279 / 140 gives one. The columns of a section share the whole body
    // width, so the two left over from six get 657.6 / 2 = 328.8 each and not the 164.4 of the
    // first section.
    const Case cases[] = {
        {"four A4 columns in one section", kA4Body, 4, {4}, {164.40944881889766}},
        {"six A4 columns: four, then two wider ones", kA4Body, 6, {4, 2}, {164.40944881889766, 328.8188976377953}},
        {"below 280 px one column per section", 279, 2, {1, 1}, {279, 279}},
        {"exactly 280 px holds two", 280, 2, {2}, {140}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorMeasuredTableLayout table = measured(tableOf(grid(2, c.columns)), c.bodyWidth);
        ASSERT_EQ(table.sections().size(), c.sectionColumns.size());
        // Both values run on from section to section: sectionTop is where the next section must
        // begin, and firstColumn is the table column its first cell must hold. With six columns
        // the second section starts at column 4, though its cells are placed from left 0 again.
        double sectionTop = 0;
        int firstColumn = 0;
        for (int s = 0; s < table.sections().size(); ++s) {
            SCOPED_TRACE(s);
            const EditorMeasuredTableSection &section = table.sections()[s];
            ASSERT_EQ(section.rows.size(), 2);
            const EditorTableBandLayout &firstBand = section.rows.first().bands.first();
            EXPECT_EQ(firstBand.top, sectionTop); // sections stand one below the other
            ASSERT_EQ(firstBand.cells.size(), c.sectionColumns[s]);
            for (int j = 0; j < firstBand.cells.size(); ++j) {
                const EditorTableCellLayout &cell = *firstBand.cells[j].cell;
                EXPECT_EQ(cell.column, firstColumn + j);
                EXPECT_EQ(cell.width, c.columnWidths[s]);
                EXPECT_DOUBLE_EQ(cell.left, j * c.columnWidths[s]);
            }
            firstColumn += c.sectionColumns[s];
            sectionTop = section.rows.last().bands.last().bottom;
        }
        EXPECT_EQ(table.height(), sectionTop);
    }
    // A column of 164.409 less 10 on each side leaves 144.409 for the text. A plain cell has
    // neither marker nor quote bar, so its text starts right at the left inset.
    const EditorTableCellLayout &plain = *measured(tableOf(grid(1, 4))).bands().first().cells.first().cell;
    EXPECT_EQ(plain.textWidth, 144.40944881889766);
    EXPECT_EQ(plain.textX, 10.0);
    EXPECT_EQ(plain.marker, std::nullopt);
    EXPECT_EQ(plain.quoteBarX, std::nullopt);
}

TEST(EditorTableLayout, GivesARowItsInsetsAndAtLeast36Pixels)
{
    const DocumentTextFormat tight = blockFormat(false, DocumentListStyle::none, 0, 0, 1.0);
    struct Case {
        const char *name;
        DocumentTextFormat format;
        double topInset;
        double bottomInset; // before the row is grown to the minimum height
    };
    // Block spacing is added to the base inset of 8: 10 before the block gives 18 above the text,
    // and 20 after it gives 28 below.
    const Case cases[] = {
        {"a one-line row of body text", {}, 8, 8},
        {"a one-line row of tight lines grows to 36", tight, 8, 8},
        {"a heading needs no growing", DocumentTextFormat(1), 8, 8},
        {"block spacing enlarges both insets", blockFormat(false, DocumentListStyle::none, 10, 20), 18, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorMeasuredTableLayout table = measured(tableOf(grid(1, 2), false, c.format));
        ASSERT_EQ(table.bands().size(), 1);
        const EditorTableBandLayout &band = table.bands().first();
        const EditorTableCellBandFragment &cell = band.cells.first();
        const double line = lineHeight(*cell.line);
        const double height = std::max(36.0, c.topInset + line + c.bottomInset);
        EXPECT_DOUBLE_EQ(band.bottom - band.top, height);
        // The line hangs from the top inset. Height added to reach 36 therefore goes below the
        // text and does not centre it.
        EXPECT_DOUBLE_EQ(cell.offset->y(), c.topInset - cell.line->top);
        EXPECT_EQ(table.flowBlock().breakOffsets(), QList<double>{band.bottom});
    }
    // The loop takes std::max and would pass whichever side won. These checks pin the side: the
    // tight line is under 20, so with 16 of insets it cannot reach 36 by itself, while the
    // heading's row really is taller than the minimum.
    const EditorMeasuredTableLayout grown = measured(tableOf(grid(1, 1), false, tight));
    ASSERT_LT(lineHeight(*grown.bands().first().cells.first().line), 20);
    EXPECT_EQ(grown.height(), 36.0);
    EXPECT_GT(measured(tableOf(grid(1, 1), false, DocumentTextFormat(1))).height(), 36.0);
}

TEST(EditorTableLayout, CutsARowIntoOneBandPerLineIndex)
{
    const DocumentTable table = tableOf({{u"a\nb\nc"_s, u"tek"_s, u"d\ne"_s}, {u"x"_s, u"y"_s, u"z"_s}});
    EditorTableLayoutPreparation preparation(-2, defaultEditorTextStyle(), table, 1.0, kA4Body);
    // Row 0: three cells, three band heights, three bands; row 1: three, one, one; then
    // the step that makes the result.
    int steps = 1;
    // The count starts at 1 because the call that returns true ends the loop without being counted
    // in the body: 14 calls return false and the 15th makes the result.
    while (!preparation.step())
        ++steps;
    EXPECT_EQ(steps, 9 + 5 + 1);
    ASSERT_TRUE(preparation.result().has_value());
    // A call after the end does not start over; it answers true again and leaves the result in
    // place.
    EXPECT_TRUE(preparation.step());

    const EditorMeasuredTableLayout &layout = *preparation.result();
    const EditorTableRowLayout &row = layout.sections().first().rows.first();
    ASSERT_EQ(row.bands.size(), 3);
    const EditorTableBandLayout &third = row.bands[2];
    EXPECT_EQ(third.cells[0].lineIndex, 2);
    // Line breaks count as characters, so the letters a, b and c stand at offsets 0, 2 and 4, and
    // the third line covers 4 to 5.
    EXPECT_EQ(third.cells[0].range, (EditorTextRange{4, 5}));
    // The row has as many bands as its longest cell has lines, so the two shorter cells still need
    // a fragment in the third band. It carries no line, and its range is empty at the end of the
    // text: both texts are 3 characters long, the line break included, which gives 3 to 3.
    for (const int column : {1, 2}) {
        SCOPED_TRACE(column);
        const EditorTableCellBandFragment &empty = third.cells[column];
        EXPECT_EQ(empty.lineIndex, std::nullopt);
        EXPECT_EQ(empty.line, std::nullopt);
        EXPECT_EQ(empty.offset, std::nullopt);
        const int end = static_cast<int>(empty.cell->cell.text().size());
        EXPECT_EQ(empty.range, (EditorTextRange{end, end}));
    }
    // Bands touch, and every band of these plain lines may end a page, the last included.
    double y = 0;
    QList<double> bottoms;
    for (const EditorTableBandLayout &band : layout.bands()) {
        EXPECT_EQ(band.top, y);
        y = band.bottom;
        bottoms << band.bottom;
    }
    EXPECT_EQ(layout.flowBlock().breakOffsets(), bottoms);
    EXPECT_EQ(layout.flowBlock().breakOffsets().last(), layout.height());
    // The key given to the preparation, here -2, is handed on to the flow block; a page plan's
    // fragments are later looked up by it.
    EXPECT_EQ(layout.flowBlock().key(), -2);
    // A line's cell origin puts the line at its band's content top.
    const EditorTableCellBandFragment &second = row.bands[1].cells[0];
    EXPECT_DOUBLE_EQ(second.offset->y() + second.line->top, row.bands[1].top);
}

TEST(EditorTableLayout, PlacesMarkersQuoteBarsAndHeaderWeight)
{
    struct Case {
        const char *name;
        DocumentTextFormat format;
        std::optional<QString> marker;
        std::optional<double> markerX;
        std::optional<double> quoteBarX;
        double textX;
    };
    // A marker takes 14 * 1.65 + 6 = 29.1 of width. The checks use the second column because its
    // left edge is not 0: in the first column an x counted from the cell instead of from the table
    // would pass as well.
    const double markerWidth = 14 * 1.65 + 6;
    const double left = 164.40944881889766; // the second column of an A4 section
    // Offsets add up from the cell's left edge: 10 of inset, 10 more for a quote bar, then the
    // marker. A bulleted quote therefore has its bar at 10, its bullet at 20 and its text at 49.1.
    // The first cell of the row is numbered too, yet the second one also shows 1., so the count
    // does not run on from cell to cell.
    const Case cases[] = {
        {"numbered", blockFormat(false, DocumentListStyle::numbered), u"1."_s, left + 10, std::nullopt,
         left + 10 + markerWidth},
        {"bulleted quote", blockFormat(true, DocumentListStyle::bullet), u"•"_s, left + 20, left + 10,
         left + 20 + markerWidth},
        {"quote", blockFormat(true, DocumentListStyle::none), std::nullopt, std::nullopt, left + 10, left + 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorMeasuredTableLayout table = measured(tableOf(grid(1, 4), false, c.format));
        const EditorTableCellBandFragment &fragment = table.bands().first().cells[1];
        const EditorTableCellLayout &cell = *fragment.cell;
        EXPECT_EQ(cell.marker, c.marker);
        EXPECT_EQ(cell.markerX, c.markerX);
        EXPECT_EQ(cell.quoteBarX, c.quoteBarX);
        EXPECT_DOUBLE_EQ(cell.textX, c.textX);
        // Whatever bar and marker take comes off the text width, with 10 kept free on the right. A
        // numbered cell is left with 164.41 - 39.1 - 10 = 115.31.
        EXPECT_DOUBLE_EQ(cell.textWidth, 164.40944881889766 - (c.textX - left) - 10);
        EXPECT_EQ(cell.quoteBarWidth(), c.quoteBarX ? 2.0 : 0.0);
        EXPECT_EQ(fragment.paintQuoteBar(), c.quoteBarX.has_value());
    }

    // Both rows hold level-2 headings. The weight of 700 thus comes from the header row and
    // outranks the heading's own 600, which the body row still shows.
    const EditorMeasuredTableLayout headed = measured(tableOf(grid(2, 2), true, DocumentTextFormat(2)));
    const EditorTableRowLayout &header = headed.sections().first().rows[0];
    const EditorTableRowLayout &body = headed.sections().first().rows[1];
    EXPECT_TRUE(header.isHeader);
    EXPECT_FALSE(body.isHeader);
    EXPECT_EQ(header.bands.first().cells.first().cell->style.fontWeight, 700);
    EXPECT_TRUE(header.bands.first().cells.first().cell->isHeader);
    EXPECT_EQ(body.bands.first().cells.first().cell->style.fontWeight, 600); // a level-2 heading
}

TEST(EditorTableLayout, RefusesABodyWidthThatIsNotPositiveInItsFirstStep)
{
    // NaN needs its own case because ordered comparisons with it are false: a plain test for width
    // <= 0 would let it through.
    for (const double width : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(width);
        // Built outside the try block, since the constructor takes the width without complaint and
        // the refusal comes from the first step().
        EditorTableLayoutPreparation preparation(-1, defaultEditorTextStyle(), tableOf(grid(1, 1)), 1.0, width);
        try {
            preparation.step();
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), u"bodyWidth"_s);
            EXPECT_EQ(error.message(), u"Must be finite and positive."_s);
        }
        // A refused preparation counts as finished but has no result. A loop on step() would
        // therefore end after the error, and result() still has to be checked before use.
        EXPECT_TRUE(preparation.step());
        EXPECT_EQ(preparation.result(), std::nullopt);
    }
}

TEST(EditorTableLayout, ATableValueAlwaysHasARowAndAColumnToMeasure)
{
    // The final-boundary refusal of the layout guards tables without rows or columns;
    // the table value itself never lets such a table exist.
    EXPECT_THROW(DocumentTable(u"t"_s, {}, {}), FormatError);
    EXPECT_THROW(DocumentTable(u"t"_s, {u"c"_s}, {}), FormatError);
    // Removal is refused as well as empty construction: taking away the last row or the last
    // column throws, so these edits cannot lead to an empty table either.
    const DocumentTable single = tableOf(grid(1, 1));
    EXPECT_THROW(single.removeRow(u"r0"_s), FormatError);
    EXPECT_THROW(single.removeColumn(u"c0"_s), FormatError);
}

TEST(EditorTableLayout, CutsBandsAtThePagesOfItsPlan)
{
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    // 40 rows of two-line cells: taller than one page, so the plan breaks it between bands.
    const EditorMeasuredTableLayout table = measured(tableOf(grid(40, 3, u"bir\niki"_s)));
    ASSERT_GT(table.height(), a4.bodyHeight());
    // A block ahead of the table moves the table's start down the first page. Table offset 0 then
    // lies at marginTop + 300 on the canvas, which keeps table offsets and page positions clearly
    // apart in the checks.
    const double filler = 300;
    // The filler has key 5 and the table has -1, the default of measured(); the lookups with
    // fragmentsForBlock(-1) below depend on that default.
    const EditorPagePlan plan = EditorPagePlan::paginate({EditorFlowBlock(5, filler, {filler}), table.flowBlock()}, a4);
    const QList<EditorTablePageBandFragment> pieces = table.pageBandFragments(plan);

    // Every band once, unclipped, in band order, each on the page whose fragment holds it.
    ASSERT_EQ(pieces.size(), table.bands().size());
    for (int i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const EditorTablePageBandFragment &piece = pieces[i];
        EXPECT_EQ(piece.top, table.bands()[i].top);
        EXPECT_EQ(piece.bottom, table.bands()[i].bottom);
        EXPECT_EQ(piece.band.band, table.bands()[i].band);
        // A band lies wholly inside its fragment because pages may end just at the break offsets,
        // which for these plain lines are the bottoms of bands.
        EXPECT_GE(piece.top, piece.fragment.sourceTop);
        EXPECT_LE(piece.bottom, piece.fragment.sourceBottom);
        const QRectF &canvas = piece.fragment.canvasRect;
        // The origin is the canvas point where table offset 0 would fall, so it may lie above the
        // fragment. If a fragment with sourceTop 600 were shown at canvas top 1200, its origin
        // would be at 600, and a band with top 650 would be drawn at 1250.
        EXPECT_EQ(piece.origin, QPointF(canvas.left(), canvas.top() - piece.fragment.sourceTop));
        EXPECT_DOUBLE_EQ(piece.rect.top(), canvas.top() + piece.top - piece.fragment.sourceTop);
        EXPECT_DOUBLE_EQ(piece.rect.height(), piece.bottom - piece.top);
        EXPECT_EQ(piece.rect.width(), table.bodyWidth());
    }
    EXPECT_EQ(pieces.first().fragment.pageIndex, 0);
    EXPECT_EQ(pieces.first().rect.top(), a4.marginTop() + filler);
    const EditorPageFragment &lastFragment = plan.fragmentsForBlock(-1).back();
    EXPECT_GT(lastFragment.pageIndex, 0);
    EXPECT_EQ(pieces.last().fragment, lastFragment);
    EXPECT_DOUBLE_EQ(pieces.last().rect.bottom(), lastFragment.canvasRect.bottom());
    // At the head of the loop pieceIndex stands on the first piece of a fragment. The inner loop
    // moves it to the last piece of the same fragment, and the final increment to the first piece
    // of the next. Ending at pieces.size() shows that no piece was left over.
    int pieceIndex = 0;
    for (const EditorPageFragment &fragment : plan.fragmentsForBlock(-1)) {
        // The pieces of one page fragment fill it from its top to its bottom.
        EXPECT_EQ(pieces[pieceIndex].top, fragment.sourceTop);
        while (pieceIndex + 1 < pieces.size() && pieces[pieceIndex + 1].fragment == fragment)
            ++pieceIndex;
        EXPECT_EQ(pieces[pieceIndex].bottom, fragment.sourceBottom);
        ++pieceIndex;
    }
    EXPECT_EQ(pieceIndex, pieces.size());
}

TEST(EditorTableLayout, RefusesAPlanThatDoesNotMatchTheTable)
{
    const EditorMeasuredTableLayout table = measured(tableOf(grid(2, 2)));
    const double h = table.height();
    const EditorPageGeometry &a4 = EditorPageGeometry::a4();
    // Two widths on either side of the tolerance: 9e-8 more still counts as the same body, 1e-6
    // less does not. The margins stay those of A4, so the difference in page width passes straight
    // into the body width.
    const EditorPageGeometry nearlyA4(a4.pageWidth() + 9e-8, a4.pageHeight(), a4.marginLeft(), a4.marginTop(),
                                      a4.marginRight(), a4.marginBottom());
    const EditorPageGeometry narrower(a4.pageWidth() - 1e-6, a4.pageHeight(), a4.marginLeft(), a4.marginTop(),
                                      a4.marginRight(), a4.marginBottom());
    // Builds a one-page plan by hand, so that the fragments can be wrong while the flow block and
    // the page geometry are right. Each slice is a top and a bottom in table offsets.
    const auto planWith = [&](QList<std::pair<double, double>> slices) {
        QList<EditorPageFragment> fragments;
        for (const auto &[top, bottom] : slices)
            fragments << EditorPageFragment{-1, 0, 0, top, bottom, QRectF(a4.marginLeft(), top, a4.bodyWidth(), bottom - top)};
        return EditorPagePlan({EditorFlowBlock(-1, h, {h})}, a4, {EditorPage{0, a4.canvasPageRectAt(0), fragments}});
    };
    struct Case {
        const char *name;
        EditorPagePlan plan;
        QString refusal;
    };
    // An empty refusal means that the plan must be accepted. The gap from 10 to 12 and the end at
    // h + 1 are wrong ranges and share one message. The slice that ends at h / 2 is a valid range
    // by itself and is refused for leaving the lower half uncovered.
    const Case cases[] = {
        {"a plan of its own flow block", EditorPagePlan::paginate({table.flowBlock()}, a4), {}},
        {"a body width 9e-8 wider", EditorPagePlan::paginate({table.flowBlock()}, nearlyA4), {}},
        {"a body width 1e-6 narrower", EditorPagePlan::paginate({table.flowBlock()}, narrower),
         u"The table and page plan must use the same printable body width."_s},
        {"a gap between fragments", planWith({{0, 10}, {12, h}}),
         u"The page plan fragment ranges do not match this measured table."_s},
        {"a fragment below the table", planWith({{0, h + 1}}),
         u"The page plan fragment ranges do not match this measured table."_s},
        {"fragments ending early", planWith({{0, h / 2}}),
         u"The page plan does not cover this measured table completely."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const QList<EditorTablePageBandFragment> pieces = table.pageBandFragments(c.plan);
            // Coming this far means that nothing was thrown, which is a failure for a case that
            // names a refusal.
            EXPECT_TRUE(c.refusal.isEmpty());
            EXPECT_EQ(pieces.size(), table.bands().size());
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.message(), c.refusal);
        }
    }
}

TEST(EditorTableLayout, AnEarlierMeasurementLendsTheCellsThatDidNotChange)
{
    const DocumentTable before = tableOf({{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}, {u"e"_s, u"f"_s}});
    // Shared and const, because the new preparation is given the earlier measurement while the
    // test goes on reading it for the pointer comparison at the end.
    const auto previous = std::make_shared<const EditorMeasuredTableLayout>(measured(before));
    // One cell grows a line and a row goes in above it: the rest moves but is not measured again.
    const DocumentTable after =
        before.updateCell(u"r1c0"_s, {.text = u"c\nçok satır"_s}).insertRow(0);
    EditorTableLayoutPreparation preparation(-1, defaultEditorTextStyle(), after, 1.0, kA4Body, previous);
    int steps = 1;
    while (!preparation.step())
        ++steps;
    const EditorMeasuredTableLayout &lent = *preparation.result();
    const EditorMeasuredTableLayout fresh = measured(after);
    EditorTableLayoutPreparation counting(-1, defaultEditorTextStyle(), after, 1.0, kA4Body);
    int freshSteps = 1;
    while (!counting.step())
        ++freshSteps;
    // Both counts include the closing call, so their difference is the work saved. Of the eight
    // cells, two belong to the inserted row and one has new text; each of the other five saves its
    // one measuring step, while row heights and bands are still worked out.
    EXPECT_EQ(freshSteps - steps, 5) << "five of the eight cells are lent";

    ASSERT_EQ(lent.bands().size(), fresh.bands().size());
    EXPECT_EQ(lent.flowBlock().breakOffsets(), fresh.flowBlock().breakOffsets());
    for (qsizetype b = 0; b < fresh.bands().size(); ++b) {
        for (qsizetype c = 0; c < fresh.bands()[b].cells.size(); ++c) {
            // A lent cell must equal a freshly measured one in its place as well as its text. The
            // cell with d moves from row 1 to row 2, so its row and offset have to be those of the
            // new table.
            const EditorTableCellLayout &got = *lent.bands()[b].cells[c].cell;
            const EditorTableCellLayout &want = *fresh.bands()[b].cells[c].cell;
            EXPECT_EQ(got.cell, want.cell);
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.column, want.column);
            EXPECT_EQ(got.lines, want.lines);
            EXPECT_EQ(lent.bands()[b].cells[c].offset, fresh.bands()[b].cells[c].offset);
        }
    }
    // Searches by id because the inserted row shifts the row numbers. A cell of several lines has
    // a fragment in several bands, and the first one found is enough. The empty pointer is written
    // with its full type since the return statements of a lambda must deduce the same type.
    const auto lentCell = [&](const QString &id) {
        for (const EditorTableBandLayout &band : lent.bands())
            for (const EditorTableCellBandFragment &fragment : band.cells)
                if (fragment.cell->cell.id() == id)
                    return fragment.cell;
        return std::shared_ptr<const EditorTableCellLayout>();
    };
    const auto previousCell = [&](const QString &id) {
        for (const EditorTableBandLayout &band : previous->bands())
            for (const EditorTableCellBandFragment &fragment : band.cells)
                if (fragment.cell->cell.id() == id)
                    return fragment.cell;
        return std::shared_ptr<const EditorTableCellLayout>();
    };
    // Comparing the pointers tells whether the earlier layout object was handed on; for an edited
    // cell that would show stale lines. The new text has one line break and so two lines.
    EXPECT_NE(lentCell(u"r1c0"_s), previousCell(u"r1c0"_s)) << "the edited cell is measured again";
    EXPECT_EQ(lentCell(u"r1c0"_s)->lines.size(), 2);
}
