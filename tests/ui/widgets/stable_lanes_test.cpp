/*
 * Checks the planning code behind the stable lanes, the tree lanes and the adaptive grid with
 * plain values, without building a widget. Most tests walk a table of inputs and expected results
 * and name the failing row in the message. Lane tests go through `assign`, which turns a list of
 * weights into a lane assignment, while tree tests go through `TreeFixture`, which projects a tree
 * given as a hash and prints each row as one string. The last tests work out how many items fit a
 * width and how wide each cell becomes.
 */
#include "ui/widgets/adaptive_equal_grid.h"
#include "ui/widgets/adaptive_layout_policy.h"
#include "ui/widgets/stable_lanes.h"
#include "ui/widgets/stable_tree_lanes.h"

#include <gtest/gtest.h>

#include <QHash>

#include <limits>
#include <map>
#include <random>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Lanes = std::vector<std::vector<int>>;

// Items are their own index; `weights[i]` is the estimate for item i.
Lanes assign(const std::vector<std::optional<double>> &weights, int laneCount)
{
    std::vector<int> items(weights.size());
    for (std::size_t index = 0; index < items.size(); ++index)
        items[index] = static_cast<int>(index);
    // The estimate is looked up by the item's value, which works because each item equals its
    // position in `weights`. An empty optional is passed on as it is, so the fallback for a
    // missing weight is tested too.
    return assignStableLanes<int>(items, laneCount, [&](const int &item) { return weights[static_cast<std::size_t>(item)]; });
}

// Each item goes to the lane with the smallest sum so far, and the sum then grows by the item's
// weight. With weights 3, 1, 1, 1 in two lanes, item 0 brings lane 0 to 3; the others find lane 1
// at 0, 1 and 2, so all three go there.
TEST(AssignStableLanes, PutsEachItemInTheLightestLaneSoFar)
{
    const std::optional<double> none;
    const struct {
        const char *name;
        std::vector<std::optional<double>> weights;
        int laneCount;
        Lanes expected;
    } cases[] = {
        {"empty list gives one empty lane", {}, 2, {{}}},
        {"one item, one lane", {none}, 2, {{0}}},
        {"lane count 0 means one lane", {none, none, none}, 0, {{0, 1, 2}}},
        {"negative lane count means one lane", {none, none, none}, -3, {{0, 1, 2}}},
        {"never more lanes than items", {none, none, none}, 5, {{0}, {1}, {2}}},
        {"without weights the items alternate", {none, none, none, none, none}, 2, {{0, 2, 4}, {1, 3}}},
        {"a heavy first item", {3.0, 1.0, 1.0, 1.0}, 2, {{0}, {1, 2, 3}}},
        {"a tie goes to the lower lane", {1.0, 1.0, 1.0}, 3, {{0}, {1}, {2}}},
        // An unusable first weight counts as 1: lane 0 at 1 is lighter than lane 1 at 1.5, so
        // the third item joins it and the fourth goes to lane 1.
        {"weight 0 counts as 1", {0.0, 1.5, none, none}, 2, {{0, 2}, {1, 3}}},
        {"a negative weight counts as 1", {-4.0, 1.5, none, none}, 2, {{0, 2}, {1, 3}}},
        {"an infinite weight counts as 1", {kInfinity, 1.5, none, none}, 2, {{0, 2}, {1, 3}}},
        {"not-a-number counts as 1", {kNaN, 1.5, none, none}, 2, {{0, 2}, {1, 3}}},
        {"no weight counts as 1", {none, 1.5, none, none}, 2, {{0, 2}, {1, 3}}},
    };
    // The case name goes into the message because the lanes alone would not tell apart the five
    // rows that share the result {{0, 2}, {1, 3}}.
    for (const auto &c : cases)
        EXPECT_EQ(assign(c.weights, c.laneCount), c.expected) << c.name;
}

// Assigns a growing list again from the start after each append and compares every item's lane
// with the one first recorded for it. This holds as long as an item's lane depends only on the
// items before it.
TEST(AssignStableLanes, AppendingNeverMovesAnEarlierItem)
{
    // The fixed seed gives the same generator sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The range stays above zero and finite, so each weight is used as given and none falls back
    // to 1.
    std::uniform_real_distribution<double> weight(0.2, 6.0);
    std::vector<std::optional<double>> weights;
    std::map<int, std::size_t> laneOfItem;
    for (int count = 1; count <= 40; ++count) {
        weights.push_back(weight(random));
        const Lanes lanes = assign(weights, 3);
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            for (int item : lanes[lane]) {
                // `emplace` leaves an existing entry alone, so `known` holds the lane where the
                // item was first seen, not the one from the previous round.
                const auto [known, inserted] = laneOfItem.emplace(item, lane);
                // With one or two items there are only as many lanes as items, so lanes are
                // compared only once all three exist.
                if (!inserted && lanes.size() == 3) {
                    EXPECT_EQ(known->second, lane) << "item " << item << " moved when item " << count - 1 << " came";
                }
            }
        }
    }
    // Guards against a loop that compared nothing: each of the 40 items must have turned up in
    // some lane.
    EXPECT_EQ(laneOfItem.size(), 40u);
}

TEST(AssignStableGroupLanes, KeepsGroupsWholeAndSpacesThemApart)
{
    using Group = StableSliverLaneGroup<QString>;
    const std::vector<Group> groups = {
        {{u"a1"_s, u"a2"_s}, 2},
        {{u"b1"_s}, 1},
        {{}, 0.5}, // adds its weight, shows nothing
        {{u"c1"_s, u"c2"_s, u"c3"_s}, 3},
    };
    // A whole group is placed by its own weight, not by its number of items, and its items are
    // never split between lanes.
    const auto lanes = assignStableGroupLanes<QString>(groups, 2);
    ASSERT_EQ(lanes.size(), 2u);
    // a (2) → lane 0; b (1) → lane 1; the empty group → lane 1 (now 1.5); c → lane 1 (1.5 < 2).
    ASSERT_EQ(lanes[0].size(), 1u);
    // An assertion that stops the test, since the next line indexes the third group of this lane.
    ASSERT_EQ(lanes[1].size(), 3u);
    EXPECT_EQ(lanes[1][2].items.size(), 3u);

    // Reduces each entry to its item and the space after it, so that a whole lane can be compared
    // in one go.
    const auto describe = [](const std::vector<GroupedLaneItem<QString>> &entries) {
        std::vector<std::pair<QString, double>> out;
        for (const auto &entry : entries)
            out.emplace_back(entry.item, entry.spacingAfter);
        return out;
    };
    using Spaced = std::vector<std::pair<QString, double>>;
    EXPECT_EQ(describe(flattenGroupedLane(lanes[0], 0, 4)), (Spaced{{u"a1"_s, 0}, {u"a2"_s, 0}}));
    // The empty group between b and c leaves no entry and no second gap: b1 is followed by a
    // single 4. The last entry of a lane gets 0, so no space trails below it.
    EXPECT_EQ(describe(flattenGroupedLane(lanes[1], 0, 4)),
              (Spaced{{u"b1"_s, 4}, {u"c1"_s, 0}, {u"c2"_s, 0}, {u"c3"_s, 0}}));
    // Groups of 2 and 3 in one lane: 0, 4, 0, 0 between the five items, item spacing inside.
    const std::vector<Group> pair = {{{u"x1"_s, u"x2"_s}, 2}, {{u"y1"_s, u"y2"_s, u"y3"_s}, 3}};
    EXPECT_EQ(describe(flattenGroupedLane(pair, 1, 4)),
              (Spaced{{u"x1"_s, 1}, {u"x2"_s, 4}, {u"y1"_s, 1}, {u"y2"_s, 1}, {u"y3"_s, 0}}));
}

// A tree given as identity → children.
struct TreeFixture {
    // An identity without an entry is a leaf, since `QHash::value` then gives an empty list.
    QHash<QString, std::vector<QString>> children;
    // The children are read through `this` at each call, so a test can fill `children` after
    // construction. A copied fixture would still read the original's hash, so build a new one
    // instead.
    StableTreeProjection<QString, QString> projection{
        [](const QString &id) { return id; }, [this](const QString &id) { return children.value(id); },
        [](const QString &id) { return id; }, StableTreeSpacing{2, 4, 10}};

    // Each row as "key|lanes|spacing|item@lane#order ...".
    QStringList describe(const std::vector<QString> &roots) const
    {
        QStringList rows;
        for (const auto &row : projection.project(roots)) {
            QString key;
            // A row's key is either a string, for a parent that spans the width, or a row identity
            // made of depth and items, for a row of leaves. Any other alternative would make
            // `std::get` below throw.
            if (const auto *span = std::get_if<QString>(&row.key))
                key = *span;
            else {
                const auto &identity = std::get<StableTreeRowIdentity<QString>>(row.key);
                key = u"leaves%1(%2)"_s.arg(identity.depth).arg(QStringList(identity.identities.begin(),
                                                                           identity.identities.end()).join(u','));
            }
            QStringList cells;
            // The order number follows the lanes, not the rows. For leaves a, b, c in two lanes,
            // the first row shows a and b and the second c, yet c is 1 and b is 2, because lane 0
            // is read to its end first.
            for (const auto &cell : row.cells)
                cells << u"%1@%2#%3d%4"_s.arg(cell.item).arg(cell.lane).arg(cell.semanticOrder).arg(cell.depth);
            rows << u"%1|%2|%3|%4"_s.arg(key).arg(row.lanes).arg(row.spacingAfter).arg(cells.join(u' '));
        }
        return rows;
    }
};

// Rows come depth first: a parent's row, then the rows of its children, then its next sibling.
// Neighbouring leaves of one level are collected into a run, and a parent ends the run. In the
// cycle case a leads to b, whose children are a and c; a is already shown, so b's run holds only
// c, at depth 2.
TEST(StableTreeProjection, SpansParentsAndLaysRunsOfLeavesInLanes)
{
    const struct {
        const char *name;
        QHash<QString, std::vector<QString>> children;
        std::vector<QString> roots;
        QStringList expected;
    } cases[] = {
        {"a root with two leaf children, then a leaf root",
         {{u"r"_s, {u"c1"_s, u"c2"_s}}},
         {u"r"_s, u"t"_s},
         {u"tree-span-r|1|4|r@0#0d0"_s, u"leaves1(c1,c2)|2|0|c1@0#1d1 c2@1#2d1"_s, u"leaves0(t)|1|0|t@0#3d0"_s}},
        {"three leaves: two rows, read lane by lane",
         {},
         {u"a"_s, u"b"_s, u"c"_s},
         {u"leaves0(a,b)|2|4|a@0#0d0 b@1#2d0"_s, u"leaves0(c)|2|0|c@0#1d0"_s}},
        {"an item that is its own descendant is not repeated under itself",
         {{u"a"_s, {u"b"_s}}, {u"b"_s, {u"a"_s, u"c"_s}}},
         {u"a"_s},
         {u"tree-span-a|1|4|a@0#0d0"_s, u"tree-span-b|1|4|b@0#1d1"_s, u"leaves2(c)|1|0|c@0#2d2"_s}},
        {"an item under two parents shows under the first only; the second parent still spans",
         {{u"p"_s, {u"x"_s}}, {u"q"_s, {u"x"_s}}},
         {u"p"_s, u"q"_s},
         {u"tree-span-p|1|4|p@0#0d0"_s, u"leaves1(x)|1|0|x@0#1d1"_s, u"tree-span-q|1|0|q@0#2d0"_s}},
        {"leaves before a parent are flushed first; only the last row of a level loses its spacing",
         {{u"p"_s, {u"k"_s}}},
         {u"a"_s, u"p"_s},
         {u"leaves0(a)|1|10|a@0#0d0"_s, u"tree-span-p|1|4|p@0#1d0"_s, u"leaves1(k)|1|0|k@0#2d1"_s}},
        {"a repeated root is shown once", {}, {u"a"_s, u"a"_s}, {u"leaves0(a)|1|0|a@0#0d0"_s}},
        {"no roots, no rows", {}, {}, {}},
    };
    for (const auto &c : cases) {
        // A new fixture for each case, so that no children or projection state carries over from
        // the case before.
        TreeFixture tree;
        tree.children = c.children;
        EXPECT_EQ(tree.describe(c.roots), c.expected) << c.name;
    }
}

TEST(StableTreeProjection, RowIdentitiesCompareByDepthAndItemsInOrder)
{
    using Identity = StableTreeRowIdentity<QString>;
    EXPECT_EQ((Identity{1, {u"a"_s, u"b"_s}}), (Identity{1, {u"a"_s, u"b"_s}}));
    // Depth counts as well as the items: the same two leaves one level deeper make a different
    // row.
    EXPECT_NE((Identity{1, {u"a"_s, u"b"_s}}), (Identity{2, {u"a"_s, u"b"_s}}));
    EXPECT_NE((Identity{1, {u"a"_s, u"b"_s}}), (Identity{1, {u"b"_s, u"a"_s}}));
    // A shared beginning is not enough, so a row that gains a leaf gets a new identity.
    EXPECT_NE((Identity{1, {u"a"_s}}), (Identity{1, {u"a"_s, u"b"_s}}));
}

TEST(StableSliverTreeLanesController, AnswersTheRowOfTheLastProjection)
{
    TreeFixture tree;
    tree.children = {{u"r"_s, {u"c1"_s, u"c2"_s}}};
    StableSliverTreeLanesController<QString> controller;
    EXPECT_FALSE(controller.rowIndexOf(u"r"_s));
    const auto identity = [](const QString &id) { return id; };
    // The second argument turns an item into the identity that `rowIndexOf` is asked for. The rows
    // are r, then c1 with c2, then t, so both children answer 1 and t answers 2.
    controller.setProjection<QString>(tree.projection.project({u"r"_s, u"t"_s}), identity);
    EXPECT_EQ(controller.rowIndexOf(u"r"_s), 0);
    EXPECT_EQ(controller.rowIndexOf(u"c2"_s), 1);
    EXPECT_EQ(controller.rowIndexOf(u"t"_s), 2);
    // A new projection replaces the old one as a whole, so t moves from row 2 to row 0 and the
    // others have no answer.
    controller.setProjection<QString>(tree.projection.project({u"t"_s}), identity);
    EXPECT_EQ(controller.rowIndexOf(u"t"_s), 0);
    EXPECT_FALSE(controller.rowIndexOf(u"c1"_s)) << "rows of an older build are forgotten";
    controller.clear();
    EXPECT_TRUE(controller.projection().empty());
}

TEST(AdaptiveLayoutPolicy, FitsAsManyMinimumItemsAsTheWidthHolds)
{
    // A count n fits when n minimum extents and n - 1 gaps do, up to `maxItems`. Two items need 2
    // * 470 + 14 = 954, so 953.9 holds one. At 1000 with gaps of 72, three need 894 and four 1216,
    // so three share what the two gaps leave. A width that is not finite or not above zero gives
    // one item of the minimum extent.
    const struct {
        int maxItems;
        double width;
        double spacing;
        double minExtent;
        int count;
        double extent;
    } cases[] = {
        {2, 953.9, 14, 470, 1, 953.9},
        {2, 954, 14, 470, 2, 470},
        {2, 5000, 14, 470, 2, (5000 - 14) / 2.0},
        {4, 1000, 72, 250, 3, (1000 - 144) / 3.0}, // 285.333…
        {4, 100, 10, 250, 1, 100},                  // narrower than one item still gives one
        {2, kInfinity, 14, 470, 1, 470},
        {2, -kInfinity, 14, 470, 1, 470},
        {2, kNaN, 14, 470, 1, 470},
        {2, 0, 14, 470, 1, 470},
        {2, -10, 14, 470, 1, 470},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AdaptiveLayoutPolicy::fittingItemCount(c.maxItems, c.width, c.spacing, c.minExtent), c.count)
            << "width " << c.width;
        EXPECT_DOUBLE_EQ(AdaptiveLayoutPolicy::fittedItemExtent(c.maxItems, c.width, c.spacing, c.minExtent), c.extent)
            << "width " << c.width;
    }
}

TEST(AdaptiveGridPlan, StretchesALoneLastItemOnlyWhenAsked)
{
    // The widths are compared exactly below, so the expected ones are computed by division rather
    // than written out rounded: 493 for a pair and 490.666… for a triple.
    const double pair = (1000 - 14) / 2.0;
    const double triple = (1500 - 28) / 3.0;
    const auto stretch = AdaptiveLastRowPolicy::stretchSingle;
    const struct {
        const char *name;
        int items;
        double width;
        int maxColumns;
        AdaptiveLastRowPolicy policy;
        int columns;
        std::vector<double> widths;
    } cases[] = {
        {"three in two columns: the third fills its row", 3, 1000, 2, stretch, 2, {pair, pair, 1000}},
        {"four in two columns: nothing stretched", 4, 1000, 2, stretch, 2, {pair, pair, pair, pair}},
        {"one column: nothing stretched", 3, 600, 2, stretch, 1, {600, 600, 600}},
        {"start keeps the short last row", 3, 1000, 2, AdaptiveLastRowPolicy::start, 2, {pair, pair, pair}},
        {"four in three columns: the fourth fills its row", 4, 1500, 3, stretch, 3, {triple, triple, triple, 1500}},
        {"five in three columns: a last row of two is not stretched", 5, 1500, 3, stretch, 3,
         {triple, triple, triple, triple, triple}},
        {"no items", 0, 1000, 2, stretch, 1, {}},
    };
    for (const auto &c : cases) {
        // Both the width and `maxColumns` limit the columns. 600 is short of the 954 that two
        // columns need, so that case has one; 1500 holds three, which need 1438. Without items the
        // plan still has one column but no cells.
        const AdaptiveGridPlan plan = AdaptiveGridPlan::forWidth(c.items, c.width, 470, c.maxColumns, 14, c.policy);
        EXPECT_EQ(plan.columns, c.columns) << c.name;
        EXPECT_EQ(plan.cellWidths, c.widths) << c.name;
    }
}

} // namespace
} // namespace orvel
