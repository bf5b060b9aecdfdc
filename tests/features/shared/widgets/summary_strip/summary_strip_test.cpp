/*
 * Checks a strip of cells with icon, caption and figure, first its width arithmetic and then the
 * widget itself. The layout functions take plain numbers, so their tables pin exact widths without
 * a window. The widget tests set a strip's items, put it on a ComponentPage and show the page
 * before they read any geometry, because the layout settles only then. A fixed strip keeps one row
 * of equal cells and scrolls, while an adaptive strip breaks into rows by the width of its texts.
 * Both leave one pixel for the divider between neighbours.
 */
#include "ui/widgets/elided_label.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"
#include "features/shared/widgets/summary_strip/summary_strip_layout.h"
#include "features/shared/shared_components_fixture.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

TEST(SummaryStripLayout, FixedRowIsAtLeastTheSmallestCellsWideAndSharesItLessDividers)
{
    // The row is the larger of the available width and 118 per cell. Dividers come out of that
    // width, so a cell can end just below 118: (472 − 3) / 4 = 117.25.
    const struct {
        double available;
        int items;
        double rowWidth;
        double cellWidth;
    } cases[] = {
        {400, 4, 472, 117.25},   // 4 × 118 do not fit: the row scrolls
        {1000, 4, 1000, 249.25}, // 1000 less three dividers, shared by four
        {300, 1, 300, 300},
        {236, 2, 236, 117.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.available << " / " << c.items);
        const double row = summary_strip::fixedRowWidth(c.available, 118, c.items);
        EXPECT_DOUBLE_EQ(row, c.rowWidth);
        EXPECT_DOUBLE_EQ(summary_strip::fixedCellWidth(row, c.items), c.cellWidth);
    }
}

TEST(SummaryStripLayout, NaturalWidthIsTheWiderTextPlusChromeWithinTheSmallestCellAndTheWidth)
{
    // The width is the text plus 46, raised to 118 and then capped by the strip. The cap comes
    // last, so a strip of 100 gives 100 although the smallest cell is 118.
    const struct {
        double available;
        double text;
        double natural;
    } cases[] = {
        {540, 20, 118},  // a very short text still gets the smallest cell
        {540, 72, 118},  // 72 + 46 = 118 exactly
        {540, 73, 119},
        {540, 254, 300},
        {100, 254, 100}, // never wider than the strip
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(summary_strip::naturalCellWidth(c.available, 118, c.text), c.natural);
    }
}

TEST(SummaryStripLayout, PacksFirstFitAndEveryRowFillsTheWidth)
{
    using Rows = std::vector<std::pair<std::vector<int>, std::vector<double>>>;
    // Each expected row pairs the indexes of its cells with their final widths. The spare is split
    // equally, not in proportion: at 600 it is 600 − 551 = 49, so both cells gain 24.5. First fit
    // settles how many rows are needed, and the cells are then evened out over that many: 400, 100
    // and 100 would fit a row of 700, but moving one cell on gives 501 and 502.
    const struct {
        const char *name;
        std::vector<double> natural;
        double width;
        Rows rows;
    } cases[] = {
        {"300 + 1 + 250 passes 540: two rows, each as wide as the strip", {300, 250}, 540, {{{0}, {540}}, {{1}, {540}}}},
        {"300 + 1 + 250 = 551 does not pass 551: one row, no spare", {300, 250}, 551, {{{0, 1}, {300, 250}}}},
        {"the spare is shared equally", {300, 250}, 600, {{{0, 1}, {324.5, 274.5}}}},
        {"a third cell that does not fit opens the next row",
         {118, 118, 118},
         300,
         {{{0, 1}, {149.5, 149.5}}, {{2}, {300}}}},
        {"a cell alone in its row stays there however wide", {700, 100}, 540, {{{0}, {700}}, {{1}, {540}}}},
        {"seven cells that need two rows make four and three, not six and one",
         {150, 150, 150, 150, 150, 150, 150},
         1007,
         {{{0, 1, 2, 3}, {251, 251, 251, 251}}, {{4, 5, 6}, {335, 335, 335}}}},
        {"uneven cells even out in order: rows of 501 and 502 rather than 602 and 401",
         {400, 100, 100, 100, 300},
         700,
         {{{0, 1}, {499.5, 199.5}}, {{2, 3, 4}, {166, 166, 366}}}},
        {"no cells", {}, 540, {}},
        {"no width", {118}, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        for (const auto &row : summary_strip::packRows(c.natural, c.width))
            rows.emplace_back(row.items, row.widths);
        // The widths compare exactly because each expected one is a whole number or a half, which
        // a double holds without rounding.
        EXPECT_EQ(rows, c.rows);
    }
}

// Four items, to match the tables' row of four: 4 × 118 = 472.
std::vector<SummaryStripItem> budgetItems()
{
    return {
        {OrvelIcon::add, u"Gelir"_s, u"₺42.500,00"_s, QColor(0x2E, 0x7D, 0x32)},
        {OrvelIcon::close, u"Gider"_s, u"₺18.240,50"_s, QColor(0xC6, 0x28, 0x28)},
        {OrvelIcon::info, u"Net"_s, u"₺24.259,50"_s, QColor(0xE6, 0xA3, 0x4A)},
        {OrvelIcon::today, u"Abonelikler"_s, u"₺1.249,90"_s, QColor(0x15, 0x65, 0xC0)},
    };
}

TEST(SummaryStrip, FixedRowScrollsSidewaysWhenTheCellsDoNotFitAndSharesTheWidthWhenTheyDo)
{
    // At 400 the row needs 472, so the scroll bar can move by the missing 72; at 1000 there is
    // nothing to scroll.
    const struct {
        int width;
        int rowWidth;
        int scrollRange;
    } cases[] = {{400, 472, 72}, {1000, 1000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // The page's default margin takes 16 px on each side, hence the 32.
        testing::ComponentPage page(OrvelTheme::dark(), c.width + 32);
        auto *strip = new SummaryStrip({.rowHeight = 64, .minCellWidth = 118, .adaptive = false});
        strip->setItems(budgetItems());
        page.add(strip);
        page.show();
        // The expected numbers below hold only for this exact width, so the test stops here if the
        // page gave the strip another.
        ASSERT_EQ(strip->width(), c.width);
        EXPECT_EQ(strip->fixedRow()->width(), c.rowWidth);
        EXPECT_EQ(strip->scrollArea()->horizontalScrollBar()->maximum(), c.scrollRange);
        // The x just past the previous cell; 0 marks the first cell, which has no divider before
        // it.
        int right = 0;
        for (const SummaryStripCell *cell : strip->cells()) {
            EXPECT_FALSE(cell->compact());
            EXPECT_EQ(cell->height(), 64);
            EXPECT_EQ(cell->x(), right + (right == 0 ? 0 : 1)) << "one divider between cells";
            // Cells stand on whole pixels, so the ideal 117.25 becomes 117 or 118. The larger
            // error is 0.75, just inside the tolerance.
            EXPECT_NEAR(cell->width(), (c.rowWidth - 3) / 4.0, 0.76);
            // QRect::right() is the last pixel inside the cell, so one more gives the first pixel
            // after it.
            right = cell->geometry().right() + 1;
        }
        // Rounding must not add up along the row: the last cell ends exactly where the row does.
        EXPECT_EQ(right, c.rowWidth);
        page.screenshot(c.width == 400 ? u"summary-strip-fixed-scrolling"_s : u"summary-strip-fixed"_s);
    }
}

TEST(SummaryStrip, FixedRowCutsLongTextsWithAnEllipsis)
{
    // Less its margins the page leaves 368 px, more than 3 × 118 = 354, so each cell gets (368 −
    // 2) / 3 = 122 px, too little for the long caption.
    testing::ComponentPage page(OrvelTheme::light(), 400);
    auto *strip = new SummaryStrip({.rowHeight = 64, .minCellWidth = 118, .adaptive = false});
    strip->setItems({{OrvelIcon::info, u"Bu ayın toplam abonelik giderleri"_s, u"₺1.249,90"_s, Qt::blue},
                     {OrvelIcon::info, u"Net"_s, u"₺24.259,50"_s, Qt::blue},
                     {OrvelIcon::info, u"Gelir"_s, u"₺42.500,00"_s, Qt::blue}});
    page.add(strip);
    page.show();
    // The cast is unchecked and relies on the label of a fixed cell being an ElidedLabel, which
    // tells the text as drawn apart from the text as set.
    const auto *label = static_cast<const ElidedLabel *>(strip->cells()[0]->labelText());
    EXPECT_TRUE(label->displayedText().endsWith(u"…"_s)) << label->displayedText().toStdString();
    EXPECT_EQ(strip->height(), 64);
}

TEST(SummaryStrip, AdaptiveRowsPackCellsByTheirTextsAndFillEveryRow)
{
    testing::ComponentPage page(OrvelTheme::dark(), 412);
    auto *strip = new SummaryStrip({.rowHeight = 56, .minCellWidth = 118, .adaptive = true});
    const std::vector<SummaryStripItem> items = {
        {OrvelIcon::timer, u"Bugün"_s, u"2 sa 15 dk"_s, QColor(0xE6, 0xA3, 0x4A)},
        {OrvelIcon::today, u"Bu hafta"_s, u"11 sa 40 dk"_s, QColor(0x4F, 0xC3, 0xF7)},
        {OrvelIcon::sparkle, u"En uzun odaklanma serisi bu ay"_s, u"3 sa 05 dk"_s, QColor(0x81, 0xC7, 0x84)},
        {OrvelIcon::check, u"Gün"_s, u"12"_s, QColor(0xBA, 0x68, 0xC8)},
    };
    strip->setItems(items);
    page.add(strip);
    page.show();
    const int width = strip->width();
    ASSERT_EQ(width, 380);

    // The rows the widths say, checked against where the cells stand.
    std::vector<double> natural;
    // Measured with the strip's own font once the page is shown, so that the expected rows rest on
    // the same text widths as the strip's.
    for (const SummaryStripItem &item : items)
        natural.push_back(summary_strip::naturalCellWidth(width, 118, SummaryStripCell::textWidth(item, strip->font())));
    const auto rows = summary_strip::packRows(natural, width);
    // With a single row the loop below would never check a break between rows.
    ASSERT_GE(rows.size(), 2u) << "the long caption does not share a row of 380 with two others";
    int top = 0;
    for (const auto &row : rows) {
        int left = 0;
        int bottom = top;
        // The packed rows hold indexes into the items, and the cells stand in item order, so one
        // index serves both.
        for (const int index : row.items) {
            const SummaryStripCell *cell = strip->cells()[std::size_t(index)];
            SCOPED_TRACE(index);
            EXPECT_TRUE(cell->compact());
            EXPECT_EQ(cell->geometry().topLeft(), QPoint(left, top));
            EXPECT_GE(cell->height(), 56);
            // A compact cell shows its texts whole.
            const QLabel *label = cell->labelText();
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
            // One pixel past the cell for the divider; after the last cell this overshoots the
            // strip by one, which the check after the loop takes off again.
            left = cell->x() + cell->width() + 1;
            bottom = cell->y() + cell->height();
        }
        EXPECT_EQ(left - 1, width) << "the row fills the strip";
        // The next row starts one divider below this one.
        top = bottom + 1;
    }
    EXPECT_EQ(strip->height(), top - 1) << "rows stand one divider apart and nothing follows the last";
    page.screenshot(u"summary-strip-adaptive"_s);
}

TEST(SummaryStrip, AdaptiveRowsBreakWhereTheMeasuredTextsNoLongerFit)
{
    const std::vector<SummaryStripItem> items = {
        {OrvelIcon::sparkle, u"En uzun odaklanma serisi bu ay"_s, u"3 sa 05 dk"_s, QColor(0x81, 0xC7, 0x84)},
        {OrvelIcon::timer, u"Bugün"_s, u"Toplam 12 sa 40 dk odak"_s, QColor(0xE6, 0xA3, 0x4A)},
    };
    // Set before any measuring, because the font read next is the application's.
    const testing::ScopedApplicationTheme theme(OrvelTheme::dark());
    // Each cell's natural width is its wider text plus 46 px, the texts measured as the cell draws them.
    const QFont font = QApplication::font();
    const int first = SummaryStripCell::textWidth(items[0], font) + 46;
    const int second = SummaryStripCell::textWidth(items[1], font) + 46;
    // Both cells must be wider than the smallest cell, or the text widths would not decide where
    // the row breaks.
    ASSERT_GT(std::min(first, second), 118);
    // The caption is the wider text of this item, so its advance in the compact label's font,
    // rounded up to a whole pixel, is the text width.
    EXPECT_EQ(SummaryStripCell::textWidth(items[0], font),
              int(std::ceil(QFontMetricsF(SummaryStripCell(items[0], true).labelText()->font())
                                .horizontalAdvance(items[0].label))));
    // The two cases lie one pixel apart: with room for the divider both cells share a row, without
    // it the second opens its own.
    const struct {
        int width;
        int rows;
    } cases[] = {{first + 1 + second, 1}, {first + second, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // No margin, so the page's width is exactly the strip's.
        testing::ComponentPage page(OrvelTheme::dark(), c.width, 0);
        auto *strip = new SummaryStrip({.rowHeight = 56, .minCellWidth = 118, .adaptive = true});
        strip->setItems(items);
        page.add(strip);
        page.show();
        ASSERT_EQ(strip->width(), c.width);
        const QRect a = strip->cells()[0]->geometry();
        const QRect b = strip->cells()[1]->geometry();
        if (c.rows == 1) {
            // There is no spare to share here, so both cells keep their natural widths.
            EXPECT_EQ(a, QRect(0, 0, first, 56));
            EXPECT_EQ(b, QRect(first + 1, 0, second, 56));
        } else {
            EXPECT_EQ(a, QRect(0, 0, c.width, 56));
            // The second row starts at 57, after 56 px of cells and a divider of one.
            EXPECT_EQ(b, QRect(0, 57, c.width, 56));
        }
    }
}

TEST(SummaryStrip, NewFiguresKeepTheCellsAndNewCaptionsBuildThemAgain)
{
    testing::ComponentPage page(OrvelTheme::dark(), 600);
    auto *strip = new SummaryStrip({.rowHeight = 56, .minCellWidth = 118, .adaptive = true});
    const QColor accent(0xE6, 0xA3, 0x4A);
    strip->setItems({{OrvelIcon::timer, u"Bugün"_s, u"45 sn"_s, accent}, {OrvelIcon::today, u"Bu hafta"_s, u"3 dk"_s, accent}});
    page.add(strip);
    page.show();
    // A copy, so that it still holds the first cells when the strip's items change.
    const std::vector<SummaryStripCell *> cells = strip->cells();
    // A QPointer turns null when its widget is destroyed, which tells a kept cell from a new one
    // even if the address is used again.
    const QPointer<QWidget> kept = cells[0];

    // Only a figure differs here, while captions, icons and order stay the same.
    strip->setItems({{OrvelIcon::timer, u"Bugün"_s, u"12 sa 40 dk"_s, accent}, {OrvelIcon::today, u"Bu hafta"_s, u"3 dk"_s, accent}});
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(strip->cells(), cells);
    EXPECT_EQ(cells[0]->valueText()->text(), u"12 sa 40 dk"_s);
    // The longer figure widens its cell as a new strip would.
    EXPECT_GE(cells[0]->width(), SummaryStripCell::textWidth({OrvelIcon::timer, u"Bugün"_s, u"12 sa 40 dk"_s, accent},
                                                              strip->font()));

    // A changed caption replaces the cells within this call, so the pointers copied above must not
    // be used after it.
    strip->setItems({{OrvelIcon::timer, u"Bugün"_s, u"1 dk"_s, accent}, {OrvelIcon::flame, u"Rutinler"_s, u"0 sn"_s, accent}});
    EXPECT_TRUE(kept.isNull());
    ASSERT_EQ(strip->cells().size(), 2u);
    EXPECT_EQ(strip->cells()[1]->labelText()->text(), u"Rutinler"_s);
}

TEST(SummaryStrip, AdaptiveRowsWithoutItemsShowNothing)
{
    testing::ComponentPage page(OrvelTheme::dark(), 400);
    auto *strip = new SummaryStrip({.rowHeight = 56, .minCellWidth = 118, .adaptive = true});
    strip->setItems({});
    page.add(strip);
    page.show();
    // Without rows not even the row height of 56 is reserved.
    EXPECT_EQ(strip->height(), 0);
    EXPECT_TRUE(strip->cells().empty());
}

} // namespace
} // namespace orvel
