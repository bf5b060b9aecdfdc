/*
 * Pins down how the viewport layout estimates, measures and places editor rows, and how it maps
 * between text offsets and points. Most tests follow one path: build rows, configure a layout, ask
 * for a row or a range, and compare the geometry with numbers worked out by hand. Configuring
 * gives rows an estimated height only; laying a row out replaces the estimate with a measured
 * height and moves the rows below it. Expected tops therefore depend on which rows were laid out
 * before. Other tests cover page measurement, the rows offered for early building, the paragraph
 * cache, and the errors for use at the wrong time.
 */
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/viewport/viewport_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::viewport_test;

namespace {

// Comparisons with NaN are false, so the result of a plain min or max depends on the argument
// order; the tests feed it in to see that it is replaced by a usable value.
constexpr double kLayoutNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLayoutInfinity = std::numeric_limits<double>::infinity();

// Gives the height of a single row before anything is laid out. No row is requested between
// configure and totalHeight, so the result is the pure estimate.
double estimatedHeightOf(const EditorRow &r, EditorTextStyle base = {.fontSize = 14.0}, double scale = 1.0)
{
    EditorViewportLayout layout;
    EditorLayoutConfiguration configuration = configurationOf({r});
    configuration.baseStyle = base;
    configuration.textScale = scale;
    layout.configure(configuration);
    return layout.totalHeight();
}

} // namespace

TEST(EditorViewportLayout, ConfiguringLaysNothingOut)
{
    EditorViewportLayout layout;
    const EditorRowList rows = paragraphRows(2000);
    layout.configure(configurationOf(rows));

    // Building a paragraph is what configuring must avoid: with 2000 rows, one paragraph a row
    // would make opening a document slow.
    EXPECT_EQ(layout.paragraphsBuilt(), 0);
    EXPECT_EQ(layout.cachedPainterCount(), 0);
    for (int i = 0; i < rows.size(); ++i)
        ASSERT_FALSE(layout.isRowHeightMeasured(i));
    // Every row stands at its estimate: 14 px text gives the 28 px minimum line box.
    EXPECT_DOUBLE_EQ(layout.totalHeight(), 2000 * 28.0);
    // Asking for a top reads the estimates and needs no row to be laid out: 1500 × 28 = 42000.
    EXPECT_DOUBLE_EQ(layout.rowTop(1500), 1500 * 28.0);
}

// The line box is max(28, size × scale × line height + 8), where the line height is 1.2 if neither
// the block nor the base style sets one. A 14 px paragraph gives 14 × 1.2 + 8 = 24.8 and is raised
// to 28, while a 22 px heading gives 34.4. Block spacing and table space are added on top of the
// line box.
TEST(EditorViewportLayout, EstimatesUnseenRowsByTheirStyle)
{
    // Taken from the table metrics instead of a literal, so the two table cases follow a change of
    // the header height.
    const double header = EditorTableViewportMetrics::headerHeightFor(1.0);
    // The last two arguments are the space before and after the block. The line height stays unset
    // here, so the minimum line box still applies and the row comes to 28 + 6 + 10 = 44.
    const DocumentBlockStyle spaced(false, DocumentListStyle::none, DocumentAlignment::start, std::nullopt, 6, 10);
    const DocumentBlockStyle tall(false, DocumentListStyle::none, DocumentAlignment::start, 2.0, 0, 0);
    struct Case {
        const char *name;
        EditorRow row;
        EditorTextStyle base;
        double scale;
        double expected;
    };
    // The 36 px a table row are capped as a sum: 2 rows give 72, 10 rows would give 360 and are
    // cut to 224. A level 3 heading gives 16 × 1.2 + 8 = 27.2, just under the minimum.
    const Case cases[] = {
        {"a paragraph keeps the minimum line box", row(1, u"a"_s), {.fontSize = 14.0}, 1.0, 28},
        {"the text scale enlarges the line", row(1, u"a"_s), {.fontSize = 14.0}, 2.0, 28 * 1.2 + 8},
        {"a heading of level 1 is 22 px", row(1, u"a"_s, {.textFormat = DocumentTextFormat(1)}), {.fontSize = 14.0},
         1.0, 22 * 1.2 + 8},
        {"a heading of level 2 is 19 px", row(1, u"a"_s, {.textFormat = DocumentTextFormat(2)}), {.fontSize = 14.0},
         1.0, 19 * 1.2 + 8},
        {"a heading of level 3 is 16 px, still the minimum", row(1, u"a"_s, {.textFormat = DocumentTextFormat(3)}),
         {.fontSize = 14.0}, 1.0, 28},
        {"the base style's line height applies", row(1, u"a"_s, {.textFormat = DocumentTextFormat(1)}),
         {.fontSize = 14.0, .height = 1.5}, 1.0, 22 * 1.5 + 8},
        {"the block's line height wins", row(1, u"a"_s, {.textFormat = blockFormat(tall)}),
         {.fontSize = 14.0, .height = 1.5}, 1.0, 14 * 2.0 + 8},
        {"a base style without a size counts 14 px", row(1, u"a"_s), {}, 2.0, 28 * 1.2 + 8},
        {"space before and after add up", row(1, u"a"_s, {.textFormat = blockFormat(spaced)}), {.fontSize = 14.0},
         1.0, 28 + 6 + 10},
        {"a table reserves its header and 36 px a row", row(1, u"a"_s, {.table = table(u"t"_s, 2)}),
         {.fontSize = 14.0}, 1.0, 28 + header + 72 + 8},
        {"a long table reserves at most 224 px of rows", row(1, u"a"_s, {.table = table(u"t"_s, 10)}),
         {.fontSize = 14.0}, 1.0, 28 + header + 224 + 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(estimatedHeightOf(c.row, c.base, c.scale), c.expected);
    }
}

// Page measurement works in three steps: configure for it, lay rows out, then finish. Tops and the
// total stay 0 until the finish, so code that needs positions must wait for it.
TEST(EditorViewportLayout, ReservesNoTableSpaceWhileMeasuringPages)
{
    const EditorRowList rows{row(1, u"a"_s, {.table = table(u"t"_s, 3)}), row(2, u"b"_s)};
    EditorViewportLayout layout;
    layout.configureForPageMeasurement(configurationOf(rows), false);
    EXPECT_TRUE(layout.isMeasuringPages());
    EXPECT_DOUBLE_EQ(layout.totalHeight(), 0); // row tops wait for the end of the measurement

    // Laying the row out measures its height, but its table gets no rectangle in this mode.
    const EditorRowLayout tableRow = layout.layoutRow(0);
    EXPECT_FALSE(tableRow.tableRect);
    EXPECT_DOUBLE_EQ(layout.rowTop(1), 0);
    layout.finishPageMeasurement();
    EXPECT_FALSE(layout.isMeasuringPages());
    // The table row keeps only the gap below its line box; the other row its estimate.
    EXPECT_DOUBLE_EQ(layout.rowTop(1), tableRow.height);
    // Row 1 was not laid out, so it enters the total with its 28 px estimate.
    EXPECT_DOUBLE_EQ(layout.totalHeight(), tableRow.height + 28);

    // With the second argument true, rows that were not laid out count 0 instead of their
    // estimate. None is laid out here, so the total stays 0 even after the finish.
    EditorViewportLayout skipping;
    skipping.configureForPageMeasurement(configurationOf(rows), true);
    skipping.finishPageMeasurement();
    EXPECT_DOUBLE_EQ(skipping.totalHeight(), 0);
}

// Heading levels replace the size and weight of the base style, while a completed row keeps both
// and only gains the line through. The base is 15 px, unlike any heading size, so a row that
// wrongly kept it would show.
TEST(EditorViewportLayout, StylesHeadingsAndCompletedRows)
{
    struct Case {
        const char *name;
        EditorRowFields fields;
        double size;
        int weight;
        int decoration;
    };
    const Case cases[] = {
        {"a paragraph keeps the base", {}, 15, 400, 0},
        {"level 1", {.textFormat = DocumentTextFormat(1)}, 22, 700, 0},
        {"level 2", {.textFormat = DocumentTextFormat(2)}, 19, 600, 0},
        {"level 3", {.textFormat = DocumentTextFormat(3)}, 16, 600, 0},
        {"a completed row is struck through", {.isCompleted = true, .blockType = CreatorIdeaBlockType::todo}, 15, 400,
         static_cast<int>(EditorTextDecoration::lineThrough)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewportLayout layout;
        EditorLayoutConfiguration configuration = configurationOf({row(1, u"Başlık"_s, c.fields)});
        configuration.baseStyle = {.fontSize = 15.0, .fontWeight = 400};
        layout.configure(configuration);
        const EditorTextStyle &style = layout.layoutRow(0).painter->span().style;
        EXPECT_EQ(style.fontSize, c.size);
        EXPECT_EQ(style.fontWeight, c.weight);
        // An unset decoration counts as 0, so the plain cases pass whether the style leaves it
        // empty or sets it to none.
        EXPECT_EQ(style.decoration.value_or(0), c.decoration);
    }
}

// The text starts at 16 + 18 × depth plus the room for the row's decoration: 24 for a to-do box,
// 36 for a fold gutter, 12 for a quote, and the marker column for a list. That indent is then
// limited to width - 16 - 80, but not below 16.
TEST(EditorViewportLayout, ClampsTheIndentAndPlacesDecorations)
{
    const EditorRowFields todo{.blockType = CreatorIdeaBlockType::todo};
    const DocumentBlockStyle quote(true, DocumentListStyle::none, DocumentAlignment::start, std::nullopt, 0, 0);
    struct Case {
        const char *name;
        EditorRowFields fields;
        double width;
        bool foldable;
        double textLeft;
        QList<double> guides;
    };
    // The narrow to-do would start at 16 + 5 × 18 + 24 = 130, but 150 - 16 - 80 leaves 54. At
    // width 100 the limit would be 4, so the floor of 16 wins. Guides stand at 24 + 18 × level,
    // and the clamped rows have none.
    const Case cases[] = {
        {"a top-level paragraph", {}, 800, false, 16, {}},
        {"18 px a level, one guide a level", {.depth = 2}, 800, false, 52, {24, 42}},
        {"a to-do box takes 24 px", {.depth = 3, .blockType = CreatorIdeaBlockType::todo}, 800, false, 94,
         {24, 42, 60}},
        {"a narrow row keeps 80 px for the text", {.depth = 5, .blockType = CreatorIdeaBlockType::todo}, 150, false,
         54, {}},
        {"the indent never goes below 16", {.depth = 4}, 100, false, 16, {}},
        {"a foldable heading has a 36 px gutter", {.depth = 1, .textFormat = DocumentTextFormat(1)}, 800, true, 70,
         {24}},
        {"a quote takes 12 px", {.textFormat = blockFormat(quote)}, 800, false, 28, {}},
        {"a bullet's marker column is at least 24 px", {.textFormat = blockFormat(listStyle(DocumentListStyle::bullet))},
         800, false, 40, {}},
        {"a width of 0 counts as 1", {.depth = 3}, 0, false, 16, {}},
        {"a width of NaN counts as 1", {}, kLayoutNaN, false, 16, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewportLayout layout;
        EditorLayoutConfiguration configuration = configurationOf({row(7, u"Metin"_s, c.fields)}, c.width);
        // Being a heading is not enough for the gutter; the key must also be listed as foldable.
        // The row above has key 7 for this.
        if (c.foldable)
            configuration.foldableHeadingKeys = {7};
        layout.configure(configuration);
        const EditorRowLayout laid = layout.layoutRow(0);
        EXPECT_DOUBLE_EQ(laid.textLeft, c.textLeft);
        EXPECT_EQ(laid.guides, c.guides);
        EXPECT_DOUBLE_EQ(laid.textTop, 4);
        // Compared through layout.width() and not c.width, because the layout turns 0 and NaN into
        // 1. The text then gets max(1, 1 - 16 - 16) = 1 px, so a paragraph is never laid out in a
        // zero or negative width.
        EXPECT_DOUBLE_EQ(laid.painter->width(), std::max(1.0, layout.width() - c.textLeft - 16));
    }

    // The decorations of one row of each kind, at width 800.
    const EditorRowList rows{
        row(1, u"Yapılacak"_s, {.depth = 1, .blockType = CreatorIdeaBlockType::todo}),
        row(2, u"Alıntı"_s, {.textFormat = blockFormat(quote)}),
        row(3, u"Bölüm"_s, {.textFormat = DocumentTextFormat(1)}),
        row(4, u"Madde"_s, {.textFormat = blockFormat(listStyle(DocumentListStyle::numbered))}),
        row(5, u"Tablo"_s, {.table = table(u"t"_s, 2, u"hücre"_s, 3)}),
    };
    EditorLayoutConfiguration configuration = configurationOf(rows);
    configuration.foldableHeadingKeys = {3};
    EditorViewportLayout layout;
    layout.configure(configuration);

    const EditorRowLayout todoRow = layout.layoutRow(0);
    ASSERT_TRUE(todoRow.checkboxRect);
    EXPECT_DOUBLE_EQ(todoRow.checkboxRect->left(), 34);
    // The 16 px box is centred on the first line and not on the whole row, so it stays beside the
    // first line when the text wraps. The 4 is the padding above the text.
    EXPECT_DOUBLE_EQ(todoRow.checkboxRect->top(), 4 + (todoRow.painter->preferredLineHeight() - 16) / 2);
    EXPECT_EQ(todoRow.checkboxRect->size(), QSizeF(16, 16));

    const EditorRowLayout quoteRow = layout.layoutRow(1);
    ASSERT_TRUE(quoteRow.quoteBarRect);
    // The bar follows the text height but is at least 16 px high. It lies in the 12 px between the
    // row's left edge at 16 and the text at 28.
    EXPECT_EQ(*quoteRow.quoteBarRect, QRectF(18, quoteRow.top + 4, 2, std::max(quoteRow.painter->height(), 16.0)));

    const EditorRowLayout headingRow = layout.layoutRow(2);
    EXPECT_EQ(headingRow.foldButtonRect, QRectF(16, headingRow.top, 36, 40));
    // The fold button is 40 px high, so the row must grow to at least that or the button would
    // reach into the next row.
    EXPECT_GE(headingRow.height, 40);

    const EditorRowLayout listRow = layout.layoutRow(3);
    ASSERT_TRUE(listRow.markerPainter && listRow.markerOffset);
    EXPECT_EQ(listRow.markerPainter->plainText(), u"1."_s);
    // This label needs more than the 24 px minimum. A bullet, with one character, would need 14 +
    // 6 = 20 and is raised to 24.
    EXPECT_DOUBLE_EQ(listRow.textLeft, 16 + 34); // "1." is 2 × 14 + 6 px wide
    // The marker ends 6 px before the text, so labels of different widths line up on their right
    // edge.
    EXPECT_DOUBLE_EQ(listRow.markerOffset->x(), listRow.textLeft - listRow.markerPainter->width() - 6);

    const EditorRowLayout tableRow = layout.layoutRow(4);
    ASSERT_TRUE(tableRow.tableRect);
    // The measured form of the estimate's line box: the text height plus 4 px above and below, but
    // at least 28.
    const double lineBox = std::max(28.0, tableRow.painter->height() + 8);
    EXPECT_DOUBLE_EQ(tableRow.tableRect->top(), tableRow.top + lineBox + 8);
    EXPECT_DOUBLE_EQ(tableRow.tableRect->width(), 3 * 224.0);
    // The 8 px gap is counted once, between the line box and the table. The row ends where the
    // table ends.
    EXPECT_DOUBLE_EQ(tableRow.height, lineBox + tableRow.tableRect->height() + 8);
    EXPECT_FALSE(tableRow.clipRect);
}

// A deeper row leaves the outer run alone, so key 3 continues with 2 after key 2 counted on its
// own level. A to-do, a plain paragraph or a bullet at the same depth ends the run, and the next
// numbered row starts again at 1.
TEST(EditorViewportLayout, NumbersListRowsPerDepth)
{
    const auto numbered = blockFormat(listStyle(DocumentListStyle::numbered));
    const auto bullet = blockFormat(listStyle(DocumentListStyle::bullet));
    const EditorRowList rows{
        row(1, u"a"_s, {.textFormat = numbered}),
        row(2, u"b"_s, {.depth = 1, .textFormat = numbered}),
        row(3, u"c"_s, {.textFormat = numbered}),
        row(4, u"d"_s, {.blockType = CreatorIdeaBlockType::todo, .textFormat = numbered}),
        row(5, u"e"_s, {.textFormat = numbered}),
        row(6, u"f"_s),
        row(7, u"g"_s, {.textFormat = numbered}),
        row(8, u"h"_s, {.textFormat = bullet}),
        row(9, u"i"_s, {.textFormat = numbered}),
    };
    EditorLayoutConfiguration configuration = configurationOf(rows);
    configuration.hiddenRowKeys = {3}; // hidden rows count like any other
    EditorViewportLayout layout;
    layout.configure(configuration);
    // The to-do has a numbered text format but no label: its block type decides. It also breaks
    // the run, so key 5 is 1 again and not 3.
    const QList<std::optional<QString>> expected{u"1."_s, u"1."_s,      u"2."_s, std::nullopt, u"1."_s,
                                                 std::nullopt, u"1."_s, u"•"_s, u"1."_s};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.markerLabel(rows[i].key()), expected[i]);
    }
}

// Queries that need rows throw before the first configure, while the simple getters and warmupRows
// give an empty answer. After dispose warmupRows throws too, which is why it is listed only in the
// second group.
TEST(EditorViewportLayout, RefusesUseBeforeConfigureAndAfterDispose)
{
    EditorViewportLayout layout;
    EXPECT_EQ(layout.totalHeight(), 0);
    EXPECT_TRUE(layout.rows().isEmpty());
    EXPECT_FALSE(layout.isRowVisible(0));
    EXPECT_TRUE(layout.warmupRows(0, 100).isEmpty());
    const std::function<void()> queries[] = {
        [&] { layout.rowTop(0); },
        [&] { layout.indexAtY(0); },
        [&] { layout.layoutRow(0); },
        [&] { layout.measureRange(0, 100); },
        [&] { layout.getCaretRect({}); },
        [&] { layout.getPositionForOffset({}); },
        [&] { layout.visualLinesForRow(0); },
        [&] { layout.precacheRow(0); },
    };
    for (const auto &query : queries)
        EXPECT_EQ(thrownMessage<StateError>(query), u"EditorViewportLayout must be configured first."_s);

    layout.configure(configurationOf(paragraphRows(3)));
    layout.layoutRow(0);
    // Holding the pointer keeps the paragraph object alive past dispose, so the test can still ask
    // it for its state. Shared ownership does not keep it usable: the layout disposes it for all
    // holders.
    const std::shared_ptr<const EditorTextParagraph> painter = layout.layoutRow(1).painter;
    layout.dispose();
    // The second call checks that dispose can be repeated without an error.
    layout.dispose();
    EXPECT_TRUE(painter->isDisposed());
    EXPECT_EQ(layout.cachedPainterCount(), 0);
    const std::function<void()> afterDispose[] = {
        [&] { layout.configure(configurationOf(paragraphRows(3))); },
        [&] { layout.configureForPageMeasurement(configurationOf(paragraphRows(3)), false); },
        [&] { layout.invalidateFontMetrics(); },
        [&] { layout.finishPageMeasurement(); },
        [&] { layout.warmupRows(0, 10); },
    };
    for (const auto &use : queries)
        EXPECT_EQ(thrownMessage<StateError>(use), u"EditorViewportLayout is disposed."_s);
    for (const auto &use : afterDispose)
        EXPECT_EQ(thrownMessage<StateError>(use), u"EditorViewportLayout is disposed."_s);
}

// Line starts need one entry a row, none negative and none smaller than the one before. Row
// indices must lie in 0 to size - 1. The first breach is an ArgumentError, the second a
// RangeError.
TEST(EditorViewportLayout, ChecksLineStartsAndRowIndices)
{
    EditorViewportLayout layout;
    const EditorLayoutConfiguration good = configurationOf(paragraphRows(3));
    layout.configure(good);
    struct Case {
        const char *name;
        QList<int> lineStarts;
        const char16_t *message;
    };
    const Case cases[] = {
        {"one start short", {0, 5}, u"There must be one line start for every editor row."},
        {"decreasing", {0, 9, 8}, u"Line starts must be non-negative and monotonic."},
        {"negative", {-1, 0, 4}, u"Line starts must be non-negative and monotonic."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows have depth 1, unlike those in good, so a configure that stored its rows before
        // checking the line starts would be caught by the rowList comparison below.
        EditorLayoutConfiguration bad = configurationOf(paragraphRows(3, {.depth = 1}));
        bad.lineStarts = std::make_shared<const QList<int>>(c.lineStarts);
        try {
            layout.configure(bad);
            // Reached only if nothing was thrown. The failure is recorded here, and the loop goes
            // on to the next case.
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), u"lineStarts"_s);
            EXPECT_EQ(error.message(), QString::fromUtf16(c.message));
        }
        // The failed configure left the previous one in place.
        EXPECT_EQ(layout.rowList(), good.rows);
    }
    EditorLayoutConfiguration equalStarts = configurationOf(paragraphRows(3));
    // Equal neighbours are allowed: the starts must not decrease, but they need not grow.
    equalStarts.lineStarts = std::make_shared<const QList<int>>(QList<int>{0, 0, 4});
    EXPECT_NO_THROW(layout.configure(equalStarts));

    // The two values just outside the valid range 0 to 2 of the three configured rows.
    for (const int index : {-1, 3}) {
        SCOPED_TRACE(index);
        const std::function<void()> queries[] = {
            [&] { layout.layoutRow(index); },
            [&] { layout.rowTop(index); },
            [&] { layout.visualLinesForRow(index); },
            [&] { layout.precacheRow(index); },
        };
        for (const auto &query : queries) {
            try {
                query();
                ADD_FAILURE() << "accepted";
            } catch (const RangeError &error) {
                EXPECT_EQ(error.name(), u"index"_s);
                EXPECT_EQ(error.invalidValue(), QString::number(index));
            }
        }
    }
}

// A folded row keeps its index and its place in the text but takes no height. Lookups by height
// therefore skip it, and lookups by text offset that land in it give an empty result.
TEST(EditorViewportLayout, AnswersVisibilityAndRowsAtHeights)
{
    // Rows 1 and 4 (keys 2 and 5) are folded away.
    const EditorRowList rows{row(1, u"Başlık"_s, {.blockType = CreatorIdeaBlockType::todo}),
                             row(2, u"Gizli"_s, {.blockType = CreatorIdeaBlockType::todo}),
                             row(3, u"Üç"_s),
                             row(4, u"Dört"_s),
                             row(5, u"Gizli son"_s)};
    EditorLayoutConfiguration configuration = configurationOf(rows);
    configuration.hiddenRowKeys = {2, 5};
    EditorViewportLayout layout;
    layout.configure(configuration);
    // The tops read below must not move while the test lays out more rows, so all estimates are
    // replaced first.
    layout.measureRange(0, 1000); // every row measured

    struct Visibility {
        int index;
        bool visible;
    };
    // Indices outside the list answer false here, whereas rowTop and layoutRow throw for them.
    for (const Visibility &c : {Visibility{-1, false}, Visibility{0, true}, Visibility{1, false}, Visibility{3, true},
                                Visibility{5, false}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(layout.isRowVisible(c.index), c.visible);
    }
    EXPECT_EQ(layout.visibleIndices(), (QList<int>{0, 2, 3}));

    const EditorRowLayout hidden = layout.layoutRow(1);
    EXPECT_EQ(hidden.height, 0);
    EXPECT_FALSE(hidden.checkboxRect);
    // A row of height 0 shares its top with the next row, so a height lookup at that top has to
    // pick the visible one.
    EXPECT_DOUBLE_EQ(layout.rowTop(1), layout.rowTop(2));
    EXPECT_DOUBLE_EQ(layout.totalHeight(), layout.rowTop(3) + layout.layoutRow(3).height);
    // The first title has 6 characters and a separator follows it, so row 1 starts at 7. Offset 6
    // + 2 = 8 lies one character inside the folded row.
    EXPECT_EQ(layout.getCaretRect({static_cast<int>(rows[0].title().size()) + 2, EditorTextAffinity::downstream}), QRectF());

    struct AtY {
        const char *name;
        double y;
        int index;
    };
    const double second = layout.rowTop(2);
    // A row covers its top but not its bottom, so its bottom belongs to the next visible row.
    // Values past the end give the last visible row, which is 3 because row 4 is folded. Infinity
    // is not treated as far below: like NaN, it counts as 0.
    const AtY cases[] = {
        {"negative", -5, 0},
        {"NaN", kLayoutNaN, 0},
        {"infinite", kLayoutInfinity, 0},
        {"zero", 0, 0},
        {"inside the first row", second - 1, 0},
        {"the first row's bottom", second, 2},
        {"inside the last row", layout.totalHeight() - 1, 3},
        {"at the total height", layout.totalHeight(), 3},
        {"far below", 1e9, 3},
    };
    for (const AtY &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.indexAtY(c.y), c.index);
    }

    // With every row folded there is no visible row to fall back on. The lookups then give index 0
    // and offset 0 instead of throwing.
    configuration.hiddenRowKeys = {1, 2, 3, 4, 5};
    layout.configure(configuration);
    EXPECT_EQ(layout.totalHeight(), 0);
    EXPECT_EQ(layout.indexAtY(50), 0);
    EXPECT_TRUE(layout.measureRange(0, 100).isEmpty());
    EXPECT_TRUE(layout.warmupRows(0, 100).isEmpty());
    EXPECT_EQ(layout.getPositionForOffset({40, 10}), (EditorTextPosition{0, EditorTextAffinity::downstream}));
}

TEST(EditorViewportLayout, ConfiguresWithoutRows)
{
    EditorViewportLayout layout;
    layout.configure({});
    EXPECT_EQ(layout.totalHeight(), 0);
    // The answer is 0 although no row 0 exists, so a caller must check for an empty list before
    // using the index. rowIndexForTextOffset below reports the same state as -1.
    EXPECT_EQ(layout.indexAtY(10), 0);
    EXPECT_TRUE(layout.measureRange(0, 500).isEmpty());
    EXPECT_TRUE(layout.warmupRows(0, 500).isEmpty());
    EXPECT_EQ(layout.getCaretRect({5, EditorTextAffinity::downstream}), QRectF());
    EXPECT_EQ(layout.getPositionForOffset({30, 30}), (EditorTextPosition{0, EditorTextAffinity::downstream}));
    EXPECT_EQ(layout.rowIndexForTextOffset(3), -1);
}

TEST(EditorViewportLayout, MeasuresTheVisibleRangeWithOverscan)
{
    const EditorRowList rows = paragraphRows(100);
    for (const int overscan : {0, 8}) {
        SCOPED_TRACE(overscan);
        EditorViewportLayout layout(overscan);
        layout.configure(configurationOf(rows));
        // Without this, measuring the overscan rows above could shift row 50 after its top was
        // read.
        layout.measureRange(0, 1e6); // measure every row, so the tops below are final
        // Starts 3 px inside row 50 and spans the height of five rows, so the bottom ends 3 px
        // inside row 55. That makes six rows, or 42 to 63 with an overscan of 8.
        const double top = layout.rowTop(50) + 3;
        const double height = layout.rowTop(55) - layout.rowTop(50);
        const QList<EditorRowLayout> range = layout.measureRange(top, height);

        // Row 50 holds the top, row 55 reaches the bottom; overscan rows on both sides.
        ASSERT_EQ(range.size(), 6 + 2 * overscan);
        EXPECT_EQ(range.first().index, 50 - overscan);
        EXPECT_EQ(range.last().index, 55 + overscan);
        QSet<int> keys;
        for (qsizetype i = 0; i < range.size(); ++i) {
            keys.insert(range[i].row.key());
            EXPECT_DOUBLE_EQ(range[i].top, layout.rowTop(range[i].index));
            if (i > 0) {
                // The returned tops have to agree with the returned heights: a gap or overlap
                // would mean that a top was read before the rows above were measured.
                EXPECT_DOUBLE_EQ(range[i].top, range[i - 1].top + range[i - 1].height);
            }
        }
        // The rows of the latest range are the protected ones. The earlier measurement of the
        // whole list no longer counts.
        EXPECT_EQ(layout.protectedRowKeys(), keys);
    }

    EditorViewportLayout layout;
    layout.configure(configurationOf(rows));
    // A NaN top counts as 0 and a negative height as 1 px, so there is always a row to start from.
    const QList<EditorRowLayout> clamped = layout.measureRange(kLayoutNaN, -4);
    EXPECT_EQ(clamped.first().index, 0);
    EXPECT_EQ(clamped.size(), 1 + 8); // the row at the top holds the 1 px, then the overscan
}

// Offsets run through the whole document, with one separator after each row. Titles of 20, 6, 3
// and 0 characters give the starts 0, 21, 28 and 32.
TEST(EditorViewportLayout, PlacesTheCaretAndFindsPositionsOnTheStrip)
{
    const EditorRowList rows{row(1, u"Birinci satır burada"_s), row(2, u"İkinci"_s, {.depth = 1}),
                             row(3, u"Yap"_s, {.blockType = CreatorIdeaBlockType::todo}), row(4, u""_s)};
    const EditorLayoutConfiguration configuration = configurationOf(rows);
    EditorViewportLayout layout;
    layout.configure(configuration);
    const QList<int> &starts = *configuration.lineStarts;

    struct Caret {
        const char *name;
        int offset;
        int row;
        int local;
    };
    // Offset 20 is still the end of row 0 and 21 is already the start of row 1. Offsets outside
    // the text are clamped: 32 + 50 ends up at local offset 0, since the last row is empty.
    const Caret carets[] = {
        {"the document start", 0, 0, 0},
        {"a negative offset is the first row's start", -7, 0, 0},
        {"inside the first row", 8, 0, 8},
        {"the first row's end", 20, 0, 20},
        {"the second row's start", 21, 1, 0},
        {"inside the second row", starts[1] + 3, 1, 3},
        {"the empty last row", starts[3], 3, 0},
        {"beyond the end is the last row", starts[3] + 50, 3, 0},
    };
    for (const Caret &c : carets) {
        SCOPED_TRACE(c.name);
        const QRectF caret = layout.getCaretRect({c.offset, EditorTextAffinity::downstream});
        const EditorRowLayout laid = layout.layoutRow(c.row);
        const EditorTextPosition local{c.local, EditorTextAffinity::downstream};
        // The paragraph answers in its own coordinates, so textLeft and textTop are added to get a
        // place on the strip.
        const QPointF origin = laid.painter->caretOffset(local);
        EXPECT_DOUBLE_EQ(caret.left(), laid.textLeft + origin.x());
        EXPECT_DOUBLE_EQ(caret.top(), laid.textTop + origin.y());
        EXPECT_DOUBLE_EQ(caret.width(), 1);
        EXPECT_DOUBLE_EQ(caret.height(), laid.painter->fullCaretHeight(local));
    }

    // A point at the middle of a caret finds the caret's position again.
    for (const int offset : {3, 12, starts[1] + 2, starts[2] + 1}) {
        SCOPED_TRACE(offset);
        const QRectF caret = layout.getCaretRect({offset, EditorTextAffinity::downstream});
        EXPECT_EQ(layout.getPositionForOffset(caret.center()).offset, offset);
    }

    const EditorRowLayout todoRow = layout.layoutRow(2);
    struct Point {
        const char *name;
        QPointF point;
        int offset;
    };
    // The height picks the row and only then the horizontal position picks the character. A point
    // above the strip but far to the right thus gives the end of row 0, offset 20, and not the
    // document start.
    const Point points[] = {
        {"left of the text is the row's start", {layout.layoutRow(1).textLeft - 1, layout.rowTop(1) + 5}, starts[1]},
        {"on the to-do box is the row's start", todoRow.checkboxRect->center(), starts[2]},
        {"right of the text is the row's end", {790, layout.rowTop(1) + 10}, starts[1] + 6},
        {"below the strip is in the last row", {400, layout.totalHeight() + 100}, starts[3]},
        {"above the strip is in the first row", {2000, -30}, 20},
    };
    for (const Point &c : points) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.getPositionForOffset(c.point).offset, c.offset);
    }
    // Queries protect their row only while they run.
    EXPECT_TRUE(layout.protectedRowKeys().isEmpty());
}

TEST(EditorViewportLayout, OffersWarmupRowsAroundTheViewport)
{
    EditorViewportLayout layout(0);
    layout.configure(configurationOf(paragraphRows(100)));
    // All rows at their 28 px estimate: the viewport shows rows 40 to 45.
    const double top = 40 * 28.0 + 1;
    const double height = 5 * 28.0;
    QList<int> expected;
    for (int i = 1; i <= 8; ++i)
        expected << 45 + i << 40 - i;
    EXPECT_EQ(layout.warmupRows(top, height), expected);

    layout.precacheRow(46);
    layout.precacheRow(39);
    expected.removeAll(46);
    expected.removeAll(39);
    EXPECT_EQ(layout.warmupRows(top, height), expected);
    EXPECT_FALSE(layout.isRowHeightMeasured(46)); // built, not measured

    // At the document's end only the rows above are offered.
    const QList<int> atEnd = layout.warmupRows(layout.totalHeight() - 10, 50);
    // Row 99 is in view and nothing follows it. The eight rows above are still offered, without
    // extra ones to make up for the missing side.
    EXPECT_EQ(atEnd, (QList<int>{98, 97, 96, 95, 94, 93, 92, 91}));
}

// The list is a forecast that builds nothing itself; the count of paragraphs after the real
// measurement proves it right.
TEST(EditorViewportLayout, TellsTheRowsAJumpsWindowWouldBuild)
{
    // Every row at its 28 px estimate; without overscan a window of 5 rows from row 40 holds
    // rows 40 to 45, the last one cut.
    EditorViewportLayout layout(2);
    layout.configure(configurationOf(paragraphRows(100)));
    const double top = 40 * 28.0 + 1;
    const double height = 5 * 28.0;
    const QList<int> named = layout.windowRowsToBuild(top, height);
    // Six rows are in view, with two overscan rows on each side.
    EXPECT_EQ(named, (QList<int>{38, 39, 40, 41, 42, 43, 44, 45, 46, 47}));
    // A row built already is not named again, and the window's measurement builds the rest.
    layout.precacheRow(41);
    // Read after precacheRow, so the paragraph of row 41 is not counted. Ten rows were named, and
    // nine remain to be built.
    const int built = layout.paragraphsBuilt();
    layout.measureRange(top, height);
    EXPECT_EQ(layout.paragraphsBuilt() - built, named.size() - 1);
    EXPECT_TRUE(layout.windowRowsToBuild(top, height).isEmpty());
    // At the end the window reaches past the last row.
    EXPECT_EQ(layout.windowRowsToBuild(layout.totalHeight() - 10, 50), (QList<int>{97, 98, 99}));
}

TEST(EditorViewportLayout, KeepsVisualLinesWithTheCachedParagraph)
{
    EditorViewportLayout layout;
    // U+2028 is a line separator: it breaks the line without ending the row, so one row has two
    // visual lines.
    layout.configure(configurationOf({row(1, u"Bir\u2028iki"_s)}));
    const QList<EditorVisualLine> lines = layout.visualLinesForRow(0);
    EXPECT_EQ(lines.size(), 2);

    const EditorRowLayout laid = layout.layoutRow(0);
    QList<EditorVisualLine> retained = lines;
    // The list is made wrong on purpose. If the layout worked the lines out again, it would return
    // two, so getting one back shows that the retained list is used.
    retained.removeLast();
    layout.retainVisualLines(1, laid.painter.get(), retained);
    EXPECT_EQ(layout.visualLinesForRow(0), retained);

    // The same key with another title drops the old paragraph. The copy in laid keeps the object
    // alive, so its pointer can still be passed in and is refused for being evicted, not for being
    // dangling.
    layout.configure(configurationOf({row(1, u"Başka"_s)}));
    EXPECT_TRUE(laid.painter->isDisposed());
    EXPECT_EQ(thrownMessage<StateError>([&] { layout.retainVisualLines(1, laid.painter.get(), lines); }),
              u"Cannot retain lines for an evicted painter."_s);
}

TEST(EditorViewportLayout, RebuildsRowTopsOnceAfterDeferredUpdates)
{
    EditorViewportLayout layout;
    // Row 0 is a heading so that its measured height differs from its estimate; otherwise the
    // checks could not tell a rebuilt top from an old one.
    layout.configure(configurationOf({row(1, u"a"_s, {.textFormat = DocumentTextFormat(1)}), row(2, u"b"_s)}));
    const double estimatedTop = layout.rowTop(1);
    // Inside the function a newly measured height is stored without moving the rows below, so
    // several layouts cost one rebuild. Code in there must expect old tops.
    EXPECT_THROW(layout.withDeferredPrefixUpdates([&] {
        layout.layoutRow(0);
        EXPECT_DOUBLE_EQ(layout.rowTop(1), estimatedTop); // held back
        throw StateError(u"stop"_s);
    }),
                 StateError);
    // The rebuild still came when the function threw.
    EXPECT_DOUBLE_EQ(layout.rowTop(1), layout.layoutRow(0).height);
    // Guards the test itself: with equal values, the check that the top was held back would pass
    // for no reason.
    EXPECT_NE(layout.rowTop(1), estimatedTop);
}
