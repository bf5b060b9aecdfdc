/*
 * Checks what a layout that breaks its rows over A4 pages answers about positions: which row or
 * text offset lies at a point, where a caret stands, and which rows, fragments and table bands a
 * range shows. The tests take a configured layout and compare its answers with the page geometry
 * and the layout's own page plan, so many expected values are worked out from page and row
 * heights. Points in margins, in the gap between two pages and outside the document are tried too,
 * since no row is painted there and the layout must still choose one.
 */
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "paged_layout_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::paged_test;
using orvel::viewport_test::row;

namespace {

// Expected positions are derived from this geometry, so the tests follow it if the page size or a
// margin changes.
const EditorPageGeometry &kA4 = EditorPageGeometry::a4();

// The index of the page whose body holds the rectangle wholly; -1 for none.
int pageHolding(const EditorPagedViewportLayout &layout, const QRectF &canvasRect)
{
    for (const EditorPage &page : layout.pagePlan()->pages()) {
        // The page origin moves the body to where the layout centres its pages in a wide viewport.
        // Only top and bottom are compared below, so a rectangle that sticks out sideways still
        // counts as held.
        const QRectF body = kA4.printBodyRectAt(page.index).translated(layout.pageOriginX(), 0);
        if (canvasRect.top() >= body.top() - 1e-9 && canvasRect.bottom() <= body.bottom() + 1e-9)
            return page.index;
    }
    // A rectangle in a margin, in a gap or across a page break fits no body, so -1 also reveals
    // something drawn where no page prints.
    return -1;
}

// Page 0 and the start of page 1 hold the 80 soft lines of one to-do row, split after
// line `firstOnPageOne` - 1.
struct SplitRow {
    // The members depend on their order: `fragments` is measured from `layout`, and the
    // constructor body reads `layout` after both are set.
    std::unique_ptr<EditorPagedViewportLayout> layout = configuredLayout(
        pagedConfiguration({row(1, softLines(80), {.blockType = CreatorIdeaBlockType::todo}), row(2, u"Son satır"_s)}, 1000));
    QList<EditorRowLayout> fragments = layout->measureRange(0, layout->totalHeight());
    // Stays -1 if no line reaches page 1. Tests that rely on the split assert it is above 0 or use
    // `firstOnPageOne - 1` as page 0's last line.
    int firstOnPageOne = -1;

    SplitRow()
    {
        // The split line is found by asking for carets, not by dividing heights, so it holds for
        // whatever line height the test font has. The loop ends at the first caret that lies in
        // page 1's body.
        for (int line = 0; line < 80 && firstOnPageOne < 0; ++line) {
            if (pageHolding(*layout, layout->getCaretRect({softLineStart(line)})) == 1)
                firstOnPageOne = line;
        }
    }
    // A canvas x left of every line, so a hit answers the line's start.
    double leftOfText() const { return fragments[0].textLeft - 5; }
};

} // namespace

TEST(EditorPagedLayoutQueries, HasThePagesOfItsPlan)
{
    // One-line rows are single unbreakable blocks: a page holds as many as fit its body.
    const double rowHeight = configuredLayout(pagedConfiguration(titledRows({u"Satır"_s})))->layoutRow(0).height;
    // Rounded down because a row that fits only partly moves to the next page whole.
    const int perPage = static_cast<int>(std::floor(kA4.bodyHeight() / rowHeight));
    // Guards the cases below: with very few rows to a page, the counts around `perPage` would no
    // longer tell a full page from an overflowing one.
    ASSERT_GT(perPage, 10);
    struct Case {
        int rows;
        int pages;
    };
    // The boundaries are a full page and one row more: `perPage` rows stay on one page, `perPage +
    // 1` need a second, and `3 * perPage + 1` fill three and put a single row on a fourth. No rows
    // at all still give one page.
    const Case cases[] = {{0, 1}, {1, 1}, {perPage, 1}, {perPage + 1, 2}, {3 * perPage + 1, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        QStringList titles;
        for (int i = 0; i < c.rows; ++i)
            titles.append(u"Satır"_s);
        auto layout = configuredLayout(pagedConfiguration(titledRows(titles)));
        EXPECT_EQ(layout->pagePlan()->pages().size(), c.pages);
        // A stride covers a page and the gap after it, and the last page has no gap below. Four
        // pages are therefore three strides and one page height.
        EXPECT_DOUBLE_EQ(layout->totalHeight(), (c.pages - 1) * kA4.pageStride() + kA4.pageHeight());
        const QList<EditorRowLayout> all = layout->measureRange(0, layout->totalHeight());
        EXPECT_EQ(all.size(), c.rows);
        // With no rows the list is empty and `last()` would have nothing to return.
        if (c.rows > 0) {
            EXPECT_EQ(pageHolding(*layout, *all.last().clipRect), c.pages - 1);
        }
    }
}

TEST(EditorPagedLayoutQueries, ARowSplitOverTwoPagesHasAFragmentOnEach)
{
    const SplitRow split;
    const EditorPagedViewportLayout &layout = *split.layout;
    // Asserted, not expected, because the lines below index all three: two fragments of row 0 and
    // one of row 1.
    ASSERT_EQ(split.fragments.size(), 3);
    const EditorRowLayout &onPageZero = split.fragments[0];
    const EditorRowLayout &onPageOne = split.fragments[1];
    EXPECT_EQ(onPageZero.index, 0);
    EXPECT_EQ(onPageOne.index, 0);
    EXPECT_EQ(split.fragments[2].index, 1);

    const QRectF bodyZero = kA4.printBodyRectAt(0).translated(layout.pageOriginX(), 0);
    const QRectF bodyOne = kA4.printBodyRectAt(1).translated(layout.pageOriginX(), 0);
    EXPECT_DOUBLE_EQ(onPageZero.top, kA4.marginTop());
    EXPECT_DOUBLE_EQ(onPageZero.clipRect->left(), bodyZero.left());
    EXPECT_DOUBLE_EQ(onPageOne.clipRect->top(), bodyOne.top());
    EXPECT_EQ(pageHolding(layout, *onPageZero.clipRect), 0);
    EXPECT_EQ(pageHolding(layout, *onPageOne.clipRect), 1);
    // The later fragment paints the same paragraph from above its page, clipped.
    EXPECT_LT(onPageOne.textTop, onPageOne.clipRect->top());
    EXPECT_DOUBLE_EQ(onPageOne.textLeft, onPageZero.textLeft);
    // The checkbox belongs to the first line, so only the fragment that shows this line carries
    // one. A second one on page 1 would look like another to-do.
    EXPECT_TRUE(onPageZero.checkboxRect.has_value());
    EXPECT_FALSE(onPageOne.checkboxRect.has_value());
    EXPECT_EQ(onPageZero.tableRect, std::nullopt);

    // Asked for by index, a split row answers as one: the top and clip of its first fragment, but
    // a height that runs to the end of the last one. That height includes page 0's bottom margin,
    // the gap and page 1's top margin, so it is more than the text's own height.
    EditorRowLayout whole = split.layout->layoutRow(0);
    EXPECT_DOUBLE_EQ(whole.top, onPageZero.top);
    EXPECT_DOUBLE_EQ(whole.height, onPageOne.clipRect->bottom() - onPageZero.clipRect->top());
    EXPECT_EQ(whole.clipRect, onPageZero.clipRect);
    EXPECT_DOUBLE_EQ(split.layout->rowTop(1), split.fragments[2].top);
}

TEST(EditorPagedLayoutQueries, DrawsEachCaretOnThePageThatShowsItsLine)
{
    SplitRow split;
    ASSERT_GT(split.firstOnPageOne, 0);
    int previousPage = 0;
    for (int line = 0; line < 80; ++line) {
        SCOPED_TRACE(line);
        const QRectF caret = split.layout->getCaretRect({softLineStart(line)});
        const int page = pageHolding(*split.layout, caret);
        // `pageHolding` gives -1 for a caret that is cut by a page break, so this also proves that
        // no line is shared between the two pages.
        EXPECT_EQ(page, line < split.firstOnPageOne ? 0 : 1) << "never in a margin or a gap";
        // Going down the lines, the page may only stay or grow; a step back would mean a line was
        // drawn out of order.
        EXPECT_GE(page, previousPage);
        previousPage = page;
    }
    // The first line page 1 shows stands at the top of its body, not below page 0.
    const QRectF first = split.layout->getCaretRect({softLineStart(split.firstOnPageOne)});
    // The tolerance of one pixel leaves room for a caret that is not exactly as tall as its line.
    EXPECT_NEAR(first.top(), kA4.printBodyRectAt(1).top(), 1.0);
    EXPECT_DOUBLE_EQ(first.width(), 1.5);
    // An offset past the row's text is drawn at its end, a hidden row's caret is empty.
    EXPECT_EQ(pageHolding(*split.layout, split.layout->getCaretRect({10000})), 1);
    auto folded = configuredLayout(pagedConfiguration(titledRows({u"Açık"_s, u"Gizli"_s}), 1000, {2}));
    // Offset 6 falls inside "Gizli", the row with key 2, which is folded away. An empty rectangle
    // is the answer, not an error.
    EXPECT_EQ(folded->getCaretRect({6}), QRectF());
}

TEST(EditorPagedLayoutQueries, HitsInGapsAndMarginsLandOnTheNearestShownLine)
{
    SplitRow split;
    EditorPagedViewportLayout &layout = *split.layout;
    const QRectF pageZero = kA4.canvasPageRectAt(0);
    const QRectF pageOne = kA4.canvasPageRectAt(1);
    const int lastOnPageZero = split.firstOnPageOne - 1;
    // Every soft line may end a page, so page 0 leaves less than a line unused.
    ASSERT_LT(kA4.printBodyRectAt(0).bottom() - split.fragments[0].clipRect->bottom(), 22);
    struct Case {
        const char *name;
        double y;
        int line;
    };
    const Case cases[] = {
        {"the bottom of page 0's fragment", split.fragments[0].clipRect->bottom() - 2, lastOnPageZero},
        {"page 0's bottom margin", pageZero.bottom() - 10, lastOnPageZero},
        {"the gap just below page 0", pageZero.bottom() + 1, lastOnPageZero},
        {"the gap just above page 1", pageOne.top() - 1, split.firstOnPageOne},
        {"page 1's top margin", pageOne.top() + 10, split.firstOnPageOne},
        {"the top of page 1's fragment", split.fragments[1].clipRect->top() + 2, split.firstOnPageOne},
        {"above the first page", -30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorTextPosition hit = layout.getPositionForOffset({split.leftOfText(), c.y});
        EXPECT_EQ(hit.offset, softLineStart(c.line));
    }
    // A text position has no sensible fallback for NaN, so this query throws, whereas `indexAtY`
    // takes NaN as 0.
    EXPECT_THROW(layout.getPositionForOffset({0, std::numeric_limits<double>::quiet_NaN()}), ArgumentError);
}

TEST(EditorPagedLayoutQueries, AnswersTheRowOfTheNearestFragmentForAY)
{
    const double rowHeight = configuredLayout(pagedConfiguration(titledRows({u"Satır"_s})))->layoutRow(0).height;
    const int perPage = static_cast<int>(std::floor(kA4.bodyHeight() / rowHeight));
    QStringList titles;
    // The bound is inclusive on purpose: `perPage + 1` rows fill page 0 with rows 0 to `perPage -
    // 1` and leave row `perPage` alone on page 1.
    for (int i = 0; i <= perPage; ++i)
        titles.append(u"Satır %1"_s.arg(i));
    auto layout = configuredLayout(pagedConfiguration(titledRows(titles)));
    // In the gap the nearer of page 0's last fragment and page 1's first one wins.
    const double lastBottom = layout->pagePlan()->pages()[0].fragments.last().canvasRect.bottom();
    const double firstTop = layout->pagePlan()->pages()[1].fragments.first().canvasRect.top();
    // Worked out instead of fixed, because the space left under the last row of page 0 varies with
    // the row height and can decide which fragment is closer just below the page.
    const auto nearer = [&](double y) { return y - lastBottom < firstTop - y ? perPage - 1 : perPage; };
    const double gapTop = kA4.canvasPageRectAt(0).bottom() + 1;
    const double gapBottom = kA4.canvasPageRectAt(1).top() - 1;
    struct Case {
        const char *name;
        double y;
        int row;
    };
    // NaN and infinity both fall back to y 0, above the first row, and so give row 0. A finite y
    // far past the end gives the last row instead, so the two kinds of large value end at opposite
    // ends of the document.
    const Case cases[] = {
        {"the gap just below page 0", gapTop, nearer(gapTop)},
        {"the gap just above page 1", gapBottom, perPage},
        {"page 0's last fragment", lastBottom - 1, perPage - 1},
        {"NaN, taken as 0", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity, taken as 0", std::numeric_limits<double>::infinity(), 0},
        {"far below the last page", 1e9, perPage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout->indexAtY(c.y), c.row);
    }
}

TEST(EditorPagedLayoutQueries, MovesTheCaretLineByLineAcrossPagesAndRows)
{
    SplitRow split;
    EditorPagedViewportLayout &layout = *split.layout;
    // Row 1's first offset in the whole document; adding the length of its title gives the last
    // place a caret can stand.
    const int secondRow = layout.lineStarts()[1];
    const int lastRowEnd = secondRow + static_cast<int>(layout.rows()[1].title().size());
    struct Case {
        const char *name;
        int from;
        bool down;
        int to;
    };
    // A page break must feel like any other line break, so the step over it is tried in both
    // directions. At either end of the document the caret keeps its offset.
    const Case cases[] = {
        {"down from page 0's last line onto page 1", softLineStart(split.firstOnPageOne - 1), true,
         softLineStart(split.firstOnPageOne)},
        {"up from page 1's first line back onto page 0", softLineStart(split.firstOnPageOne), false,
         softLineStart(split.firstOnPageOne - 1)},
        {"down from a row's last line into the next row", softLineStart(79), true, secondRow},
        {"up from a row's first line into the row above", secondRow, false, softLineStart(79)},
        {"up from the document's first line stays", 0, false, 0},
        {"down from the document's last line stays", lastRowEnd, true, lastRowEnd},
    };
    // A goal x left of every line keeps the caret at line starts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.moveVertical({c.from}, c.down, 0).offset, c.to);
    }
    // The goal x carries over: from the end of "Satır 9" down into "Satır 10" at about
    // the same x, never back to the line start.
    const double goalX = layout.getCaretRect({softLineStart(9) - 1}).left();
    const int below = layout.moveVertical({softLineStart(9) - 1}, true, goalX).offset;
    // The answer is given as a range because glyph widths decide the exact offset: it must lie
    // past the five letters of "Satır" and before the next line starts.
    EXPECT_GT(below, softLineStart(9) + 5);
    EXPECT_LT(below, softLineStart(10));
}

TEST(EditorPagedLayoutQueries, APointOnATableResolvesIntoItsCaption)
{
    const DocumentTable table = viewport_test::table(u"t"_s, 40, u"Hücre"_s, 3);
    auto layout = configuredLayout(pagedConfiguration({row(1, u"Tablo başlığı"_s, {.table = table}), row(2, u"Son"_s)}, 1000));
    const auto measured = layout->measuredTableForRow(0);
    ASSERT_NE(measured, nullptr);
    // A span does not own its fragments, so the layout has to keep this plan for as long as the
    // span is read.
    const std::span<const EditorPageFragment> tableFragments = layout->pagePlan()->fragmentsForBlock(measured->blockKey());
    ASSERT_EQ(tableFragments.size(), 2u) << "the table goes on onto page 1";
    const int captionLength = static_cast<int>(layout->rows()[0].title().size());
    struct Case {
        const char *name;
        QPointF point;
    };
    const QRectF onPageZero = tableFragments[0].canvasRect.translated(layout->pageOriginX(), 0);
    const QRectF onPageOne = tableFragments[1].canvasRect.translated(layout->pageOriginX(), 0);
    const Case cases[] = {
        {"inside the table on page 0", onPageZero.center()},
        {"right of the table on page 0", {onPageZero.right() + 40, onPageZero.center().y()}},
        {"on the table's part on page 1", onPageOne.center()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cells have no offsets in the document text, so a hit anywhere beside or in the table
        // belongs to the table's row and its caption. An offset above `captionLength` would put
        // the caret into the row that follows.
        EXPECT_EQ(layout->indexAtY(c.point.y()), 0);
        const int offset = layout->getPositionForOffset(c.point).offset;
        EXPECT_GE(offset, 0);
        EXPECT_LE(offset, captionLength);
    }
}

TEST(EditorPagedLayoutQueries, ProjectsTheTableBandsOfTheShownPages)
{
    const DocumentTable table = viewport_test::table(u"t"_s, 40, u"Hücre"_s, 3);
    auto layout =
        configuredLayout(pagedConfiguration({row(1, u"Giriş"_s), row(2, u"Tablo"_s, {.table = table}), row(3, u"Son"_s)}, 1000));
    const auto measured = layout->measuredTableForRow(1);
    ASSERT_NE(measured, nullptr);
    // Indexed by page, so the table must end by page 2; one that ran longer would need more slots
    // here.
    QList<int> bandsOnPage(3, 0);
    for (const EditorTablePageBandFragment &band : measured->pageBandFragments(*layout->pagePlan()))
        ++bandsOnPage[band.fragment.pageIndex];
    ASSERT_GT(bandsOnPage[0], 0);
    ASSERT_GT(bandsOnPage[1], 0);
    const double pageOneTop = kA4.canvasPageRectAt(1).top();
    struct Case {
        const char *name;
        double top;
        double height;
        int bands;
    };
    // Bands are chosen by page, not by exact overlap: 100 px at the top of page 0 already bring
    // all of that page's bands. A zero height is widened, so a viewport without a size yet, placed
    // just above page 1, sees the bands of both pages.
    const Case cases[] = {
        {"page 0 only", 0, 100, bandsOnPage[0]},
        {"page 1 only", pageOneTop + 100, 100, bandsOnPage[1]},
        {"both pages", 500, pageOneTop, bandsOnPage[0] + bandsOnPage[1]},
        {"a zero height still sees 121 px", pageOneTop - 60.5, 0, bandsOnPage[0] + bandsOnPage[1]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<EditorPagedTableBandProjection> projections = layout->tableBandsForRange(c.top, c.height);
        EXPECT_EQ(projections.size(), c.bands);
        // The table sits in the middle row here, so a projection that carried 0 by default would
        // be noticed.
        for (const EditorPagedTableBandProjection &projection : projections)
            EXPECT_EQ(projection.sourceRowIndex, 1);
    }
}

TEST(EditorPagedLayoutQueries, MeasuresOnlyTheRowsOfThePagesAroundTheRange)
{
    QStringList titles;
    for (int i = 0; i < 250; ++i)
        titles.append(u"Satır %1"_s.arg(i));
    auto layout = configuredLayout(pagedConfiguration(titledRows(titles)));
    // Page 2 needs a page after it, so that rows measured needlessly on either side would show up.
    ASSERT_GE(layout->pagePlan()->pages().size(), 4);
    const QRectF pageTwo = kA4.canvasPageRectAt(2);
    // The range covers 300 px inside page 2, yet the answer below is the whole page: rows are
    // picked page by page.
    const QList<EditorRowLayout> shown = layout->measureRange(pageTwo.top() + 200, 300);
    ASSERT_FALSE(shown.isEmpty());
    for (const EditorRowLayout &row : shown)
        EXPECT_EQ(pageHolding(*layout, *row.clipRect), 2);
    // The rows of page 2, in order and all of them.
    const QList<EditorPageFragment> &onPage = layout->pagePlan()->pages()[2].fragments;
    // Equal sizes are asserted first, since the loop indexes both lists with the same number.
    ASSERT_EQ(shown.size(), onPage.size());
    for (qsizetype i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].row.key(), onPage[i].blockKey);
}

TEST(EditorPagedLayoutQueries, AHiddenRowHasNoFragment)
{
    auto layout = configuredLayout(pagedConfiguration(titledRows({u"Başlık"_s, u"Gizli"_s, u"Son"_s}), 1000, {2}));
    const EditorRowLayout hidden = layout->layoutRow(1);
    // A hidden row keeps its index but takes no space. Its top of 0 is only a filler, as visible
    // rows start below the top margin, so callers have to ask `isRowVisible` before they use it.
    EXPECT_EQ(hidden.height, 0.0);
    EXPECT_EQ(hidden.clipRect, std::nullopt);
    EXPECT_EQ(layout->rowTop(1), 0.0);
    EXPECT_FALSE(layout->isRowVisible(1));
    // An index outside the rows, 3 or -1 here, is answered with false and does not throw.
    EXPECT_FALSE(layout->isRowVisible(3));
    EXPECT_FALSE(layout->isRowVisible(-1));
    EXPECT_EQ(layout->visibleIndices(), (QList<int>{0, 2}));
    EXPECT_EQ(layout->measureRange(0, 500).size(), 2);
}
