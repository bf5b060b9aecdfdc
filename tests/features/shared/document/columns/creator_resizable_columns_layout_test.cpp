/*
 * Checks the pure arithmetic behind resizable columns: which arrangement fits a width, how weights
 * become pixel widths, how a divider's movement becomes new weights, and where to scroll to reveal
 * an item. No widget is involved, so the values can be followed by hand. The numbers that recur
 * are a minimum column width of 240 and a gap of 12 between neighbours.
 */
#include "features/shared/document/columns/creator_resizable_columns_layout.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace orvel {
namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A size mismatch ends only this helper, which protects the indexing below; the calling test goes
// on.
void expectWidths(const QList<double> &actual, const QList<double> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "column " << i;
}

TEST(CreatorColumnsArrangement, FollowsTheWidthAndTheCount)
{
    struct Case {
        double width;
        int count;
        CreatorColumnsArrangement arrangement;
    };
    using A = CreatorColumnsArrangement;
    // Rows sit on both sides of a limit. Two columns need 800, and eight need 8 × 240 + 7 × 12 =
    // 2004, so 2003 scrolls. Nine columns scroll even at 5000, where they would fit. An unbounded
    // width counts as narrow.
    const Case cases[] = {
        {1200, 0, A::empty},         {800, 2, A::sideBySide},       {799, 2, A::tabs},
        {799, 1, A::single},         {kUnbounded, 3, A::tabs},      {kUnbounded, 1, A::single},
        {2004, 8, A::sideBySide},    {2003, 8, A::scrolling},       {5000, 9, A::scrolling},
        {800, 9, A::scrolling},      {800, 4, A::scrolling}, // 4 × 240 + 3 × 12 = 996
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " px, " << c.count << " columns");
        EXPECT_EQ(creatorColumnsArrangementFor(c.width, c.count), c.arrangement);
    }
}

TEST(CreatorColumnWeights, BadOrMissingWeightsCountAsOne)
{
    // Zero, negative, NaN and infinite weights become 1, missing ones are filled with 1, and those
    // beyond the count are cut off.
    expectWidths(sanitizeCreatorColumnWeights({2, 0, -1, kNaN}, 5), {2, 1, 1, 1, 1});
    expectWidths(sanitizeCreatorColumnWeights({3, kUnbounded, 4, 5}, 2), {3, 1});
    // NaN equals nothing, itself included, so a list holding one never matches even an identical
    // list.
    EXPECT_FALSE(sameCreatorColumnWeights({1, kNaN}, {1, kNaN}));
    EXPECT_FALSE(sameCreatorColumnWeights({1, 2}, {1, 2, 3}));
    EXPECT_TRUE(sameCreatorColumnWeights({1, 2}, {1.0, 2.0}));
}

TEST(CreatorColumnWidths, SideBySideKeepsEveryColumnAtLeastMinimal)
{
    // 1,212 − 2 × 12 = 1,188: the first two shares fall below 240 and stay there.
    expectWidths(creatorSideBySideColumnWidths(1212, {1, 1, 4}), {240, 240, 708});
    expectWidths(creatorSideBySideColumnWidths(812, {1, 1}), {400, 400});
    // 1000 − 12 = 988 is shared 1 to 3, giving 247 and 741; both are above the minimum, so nothing
    // is fixed.
    expectWidths(creatorSideBySideColumnWidths(1000, {1, 3}), {247, 741});
    // Each fixed column leaves less for the next share, which may fall below the minimum too.
    expectWidths(creatorSideBySideColumnWidths(1024, {1, 2.2, 6}), {240, 240, 520});
}

TEST(CreatorColumnWidths, ScrollingColumnsAreAThirdOfTheViewportBetween240And480)
{
    const QList<double> nine(9, 1.0);
    const QList<double> widths = creatorScrollColumnWidths(1200, nine);
    expectWidths(widths, QList<double>(9, 400));
    const QList<double> extents = creatorScrollItemExtents(widths);
    // An item's extent is its width plus the gap of 12 after it; the last column has no gap, so it
    // stays at 400.
    expectWidths(extents, {412, 412, 412, 412, 412, 412, 412, 412, 400});
    expectWidths(creatorPrefixOffsets({412, 412, 400}), {0, 412, 824});
    // A third of 3000 is 1000, which is cut to the maximum of 480.
    expectWidths(creatorScrollColumnWidths(3000, {1, 1}), {480, 480});
    // A width is the base times the weight over the average: 266.67 × 1/2 = 133 is raised to 240,
    // and 266.67 × 3/2 = 400 stands.
    expectWidths(creatorScrollColumnWidths(800, {1, 3}), {240, 400}); // base 266.67, average weight 2
}

TEST(CreatorColumnWeights, ADividerMovesWithinTheMinimumAndKeepsThePairsSum)
{
    struct Case {
        const char *name;
        int divider;
        QList<double> weights;
        QList<double> widths;
        double delta;
        std::optional<QList<double>> expected;
    };
    // New weights come from the moved widths, scaled to the pair's old sum. In the plain move 330
    // and 270 of 600 share a sum of 2, giving 1.1 and 0.9, and the third weight is untouched. A
    // far move stops at 560 and 240, hence 1.4 and 0.6.
    const Case cases[] = {
        {"a plain move", 0, {1, 1, 2}, {300, 300, 600}, 30, QList<double>{1.1, 0.9, 2}},
        {"far right stops at 240", 0, {1, 1}, {400, 400}, 1000, QList<double>{1.4, 0.6}},
        {"far left stops at 240", 0, {1, 1}, {400, 400}, -1000, QList<double>{0.6, 1.4}},
        {"a right column at the minimum re-divides the pair", 0, {1, 1}, {560, 240}, 24,
         QList<double>{1.4, 0.6}},
        {"no column right of the last divider", 1, {1, 1}, {400, 400}, 10, std::nullopt},
        {"a negative divider", -1, {1, 1}, {400, 400}, 10, std::nullopt},
        {"columns without width", 0, {1, 1}, {0, 0}, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = creatorColumnWeightsForDelta(c.divider, c.weights, c.widths, c.delta);
        // Fatal, so that a missing result is never compared with an expected list or the reverse.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result)
            expectWidths(*result, *c.expected);
    }
}

TEST(CreatorColumnTabs, ShareTheStripWithAtLeast88Pixels)
{
    // 600 / 10 = 60 is raised to 88, 600 / 3 = 200 is kept, and an unbounded strip falls back to
    // the minimum.
    EXPECT_DOUBLE_EQ(creatorColumnTabWidth(600, 10), 88);
    EXPECT_DOUBLE_EQ(creatorColumnTabWidth(600, 3), 200);
    EXPECT_DOUBLE_EQ(creatorColumnTabWidth(kUnbounded, 3), 88);
}

TEST(CreatorColumnReveal, ScrollsOnlyWhenTheItemIsNotWhollyVisible)
{
    // The arguments are the item's start and extent, the current offset, the viewport's extent and
    // the largest offset. An item from 100 to 300 lies inside 0 to 600, so there is no offset to
    // scroll to.
    EXPECT_FALSE(creatorRevealScrollOffset(100, 200, 0, 600, 1000));
    // To the right and fitting: the right edges meet.
    EXPECT_EQ(creatorRevealScrollOffset(700, 200, 0, 600, 1000), 300);
    // To the left: its start.
    EXPECT_EQ(creatorRevealScrollOffset(100, 200, 400, 600, 1000), 100);
    // Wider than the viewport: aligned on its left edge.
    EXPECT_EQ(creatorRevealScrollOffset(700, 800, 0, 600, 1000), 700);
    // Never beyond the scroll's end.
    EXPECT_EQ(creatorRevealScrollOffset(1400, 200, 0, 600, 900), 900);
}

} // namespace
} // namespace orvel
