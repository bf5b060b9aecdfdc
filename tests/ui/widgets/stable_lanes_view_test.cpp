/*
 * Shows the lane, tree and grid views in real windows and compares the geometry of their children
 * with exact pixels. `LanesProbe` sets up a page with one lanes view and counts how many cards its
 * builder makes, which tells a kept card from a new one. Item geometry is read right after the
 * lanes or roots are set, but a view's own height only after events have run, because the page's
 * layout assigns it. Some tests also write a screenshot for a person to look at.
 */
#include "ui/widgets/adaptive_equal_grid.h"
#include "ui/widgets/stable_lanes_view.h"
#include "ui/widgets/stable_tree_lanes_view.h"
#include "widget_screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A card of a fixed height that can hold typed text, keyed by its identity.
QWidget *card(const QString &identity, int height)
{
    // Made without a parent and handed to the view, which deletes it when its identity leaves the
    // lanes.
    auto *edit = new QLineEdit(identity);
    // The Tab test reads these names to tell which card has the focus.
    edit->setObjectName(identity);
    edit->setFixedHeight(height);
    return edit;
}

// A page 610 wide, so that two lanes with a gap of 10 come out at exactly 300 each. The page owns
// the view, and the builder writes to `built` through `this`.
struct LanesProbe {
    QWidget page;
    StableLanesView *lanes;
    int built = 0;

    LanesProbe()
        : lanes(new StableLanesView(
              [this](const QString &identity) {
                  ++built;
                  // Identities that start with "tall" get 90 pixels and the others 40, which makes
                  // lanes of unequal height possible.
                  return card(identity, identity.startsWith(u"tall"_s) ? 90 : 40);
              },
              10, &page))
    {
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(lanes);
        // The stretch takes the spare height of the page; without it the view could be given more
        // than its own content needs.
        column->addStretch(1);
        page.resize(610, 500);
        page.show();
        page.activateWindow();
        // Focus and Tab need an active window. This is an `EXPECT`, since the fatal assertions
        // return from the function and cannot stand in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // Relative to the view, not the page. The card must exist already: an unbuilt one has no
    // widget, and this does not check for that.
    QRect at(const QString &identity) const { return lanes->itemWidget(identity)->geometry(); }
};

TEST(StableLanesView, OneItemSpansTheWidthAndMoreShareTwoLanesTenApart)
{
    LanesProbe probe;
    // One item makes one lane, however many are allowed, so the card takes the full 610.
    probe.lanes->setLanes(stableItemLanes({u"a"_s}, 2, 10));
    EXPECT_EQ(probe.at(u"a"_s), QRect(0, 0, 610, 40));

    probe.lanes->setLanes(stableItemLanes({u"a"_s, u"b"_s, u"c"_s}, 2, 10));
    EXPECT_EQ(probe.at(u"a"_s), QRect(0, 0, 300, 40));
    EXPECT_EQ(probe.at(u"b"_s), QRect(310, 0, 300, 40));
    // The lanes are level after a and b, so c goes to lane 0, below a's 40 and the gap of 10.
    EXPECT_EQ(probe.at(u"c"_s), QRect(0, 50, 300, 40));
    QApplication::processEvents(); // the page's layout gives the view its new height
    EXPECT_EQ(probe.lanes->height(), 90) << "the view is as tall as its longest lane";
    EXPECT_EQ(probe.lanes->readingOrder(), (QStringList{u"a"_s, u"c"_s, u"b"_s}));
}

TEST(StableLanesView, KeepsTheCardsThatStayAndDropsTheOthers)
{
    LanesProbe probe;
    probe.lanes->setLanes(stableItemLanes({u"a"_s, u"b"_s, u"c"_s}, 2, 10));
    auto *typed = qobject_cast<QLineEdit *>(probe.lanes->itemWidget(u"c"_s));
    // Turns null when the card is deleted, so it can be checked afterwards without touching a dead
    // widget.
    QPointer<QWidget> dropped = probe.lanes->itemWidget(u"b"_s);
    // Focus given this way does not select the text as tabbing in would, so the typed text is
    // added at the end.
    typed->setFocus();
    QTest::keyClicks(typed, u" draft"_s);

    // Without b, c moves to lane 1 but is the same card with the same text.
    probe.lanes->setLanes(stableItemLanes({u"a"_s, u"c"_s, u"d"_s}, 2, 10));
    EXPECT_EQ(probe.lanes->itemWidget(u"c"_s), typed);
    EXPECT_EQ(typed->text(), u"c draft"_s);
    EXPECT_EQ(probe.at(u"c"_s).x(), 310);
    // No events are run before this check, so b's card must be deleted by the time `setLanes`
    // returns.
    EXPECT_TRUE(dropped.isNull());
    EXPECT_EQ(probe.built, 4) << "only d was built anew";
}

TEST(StableLanesView, TabVisitsTheCardsLaneByLane)
{
    LanesProbe probe;
    // Gives the lanes a, c and b, d, so the Tab order differs from the order in which the items
    // were listed.
    probe.lanes->setLanes(stableItemLanes({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, 2, 10));
    probe.lanes->itemWidget(u"a"_s)->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, (QStringList{u"a"_s, u"c"_s, u"b"_s, u"d"_s}));
}

// Built on demand, only the cards whose places reach the band are made, top first; the others
// hold the first built card's height, so the view is as tall as when every card is built.
TEST(StableLanesView, OnDemandBuildsOnlyTheCardsInReachAndHoldsThePlacesOfTheOthers)
{
    LanesProbe probe;
    int reach = 100;
    // `reach` is captured by reference, so changing it later moves the band without setting the
    // option again. This comes before `setLanes`, which already builds the cards in reach. The
    // first height of 300 stands in until a card has been built.
    probe.lanes->setOnDemand({.reaches = [&](const QRect &place) { return place.top() < reach; }, .firstHeight = 300});
    std::vector<QString> identities;
    for (int i = 0; i < 10; ++i)
        identities.push_back(u"c%1"_s.arg(i));
    probe.lanes->setLanes(stableItemLanes(identities, 1, 10));
    // Placed at 300 first, only c0 reaches; placed at its own 40, c1 (at 50) reaches too.
    EXPECT_EQ(probe.built, 2);
    EXPECT_FALSE(probe.lanes->itemWidget(u"c2"_s));
    EXPECT_EQ(probe.lanes->heightForWidth(610), 10 * 40 + 9 * 10);

    reach = 400;
    EXPECT_TRUE(probe.lanes->buildInReach(1));
    EXPECT_EQ(probe.built, 3) << "at most the one asked for";
    EXPECT_TRUE(probe.lanes->itemWidget(u"c2"_s));
    EXPECT_TRUE(probe.lanes->buildInReach());
    // With 40 for a card and 10 for a gap, card i starts at 50 * i. Those below 400 are c0 to c7,
    // eight in all.
    EXPECT_EQ(probe.built, 8);
    EXPECT_EQ(probe.at(u"c7"_s), QRect(0, 350, 610, 40));
    EXPECT_FALSE(probe.lanes->buildInReach()) << "nothing more in reach";

    // Kept while its identity stays, however far it is now.
    reach = 0;
    // With `reach` at 0 not even a card at the top qualifies, so "new" stays unbuilt while c7
    // keeps its widget.
    probe.lanes->setLanes(stableItemLanes({u"c7"_s, u"new"_s}, 1, 10));
    EXPECT_EQ(probe.built, 8);
    EXPECT_TRUE(probe.lanes->itemWidget(u"c7"_s));
    EXPECT_FALSE(probe.lanes->itemWidget(u"new"_s));
}

TEST(StableLanesView, GroupedLanesKeepAGroupTogetherWithTheGroupGapBetween)
{
    LanesProbe probe;
    using Group = StableSliverLaneGroup<QString>;
    // Two lanes, no space between the items of a group and 4 between groups.
    probe.lanes->setLanes(stableGroupedLanes(
        {Group{{u"x1"_s, u"x2"_s}, 2}, Group{{u"tall"_s}, 1}, Group{{u"y1"_s, u"y2"_s, u"y3"_s}, 3}}, 2, 0, 4));
    // x (2) → lane 0, tall (1) → lane 1, y → lane 1 (1 < 2).
    EXPECT_EQ(probe.at(u"x1"_s), QRect(0, 0, 300, 40));
    EXPECT_EQ(probe.at(u"x2"_s), QRect(0, 40, 300, 40));
    EXPECT_EQ(probe.at(u"tall"_s), QRect(310, 0, 300, 90));
    // Below the tall card's 90 and the group gap of 4. The next two follow at steps of 40 without
    // a gap, so the lane ends at 174 + 40 = 214.
    EXPECT_EQ(probe.at(u"y1"_s).y(), 94);
    EXPECT_EQ(probe.at(u"y2"_s).y(), 134);
    EXPECT_EQ(probe.at(u"y3"_s).y(), 174);
    QApplication::processEvents();
    EXPECT_EQ(probe.lanes->height(), 214);
    // Fails only when the file cannot be written; the picture is not compared with anything.
    ASSERT_TRUE(testing::saveScreenshot(probe.page, u"stable-grouped-lanes"_s));
}

TEST(StableTreeLanesView, SpansParentsAndPutsLeavesSideBySide)
{
    QWidget page;
    StableSliverTreeLanesController<QString> controller;
    const QHash<QString, std::vector<QString>> children{{u"root"_s, {u"child-1"_s, u"child-2"_s}}};
    QHash<QString, int> depthOf;
    auto *tree = new StableTreeLanesView(
        {}, [&](const QString &id) { return children.value(id); },
        [&](const QString &id, int depth) {
            // Remembers the depth each row was last built with, which the checks below read.
            depthOf[id] = depth;
            auto *row = new QLabel(u"%1%2"_s.arg(QString(depth * 4, u' '), id));
            row->setObjectName(id);
            row->setFixedHeight(30);
            row->setStyleSheet(u"background: #e8e2d6;"_s);
            return row;
        },
        &controller, &page);
    auto *column = new QVBoxLayout(&page);
    column->addWidget(tree);
    column->addStretch(1);
    column->setContentsMargins(0, 0, 0, 0);
    // 412 is two lanes of 200 and the gap of 12 between them.
    page.resize(412, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    tree->setRoots({u"root"_s, u"leaf"_s});
    EXPECT_EQ(tree->itemWidget(u"root"_s)->geometry(), QRect(0, 0, 412, 30));
    EXPECT_EQ(tree->itemWidget(u"child-1"_s)->geometry(), QRect(0, 34, 200, 30));
    EXPECT_EQ(tree->itemWidget(u"child-2"_s)->geometry(), QRect(212, 34, 200, 30));
    // The leaves end at 34 + 30 = 64 and the last row of a level has no space after it, so this
    // row starts right there.
    EXPECT_EQ(tree->itemWidget(u"leaf"_s)->geometry(), QRect(0, 64, 412, 30)) << "a lone leaf row has one lane";
    EXPECT_EQ(depthOf.value(u"child-2"_s), 1);
    EXPECT_EQ(controller.rowIndexOf(u"leaf"_s), 2);
    QApplication::processEvents();
    EXPECT_EQ(tree->height(), 94) << "the last row of the top level has no space below it";
    ASSERT_TRUE(testing::saveScreenshot(page, u"stable-tree-lanes"_s));

    QPointer<QWidget> child = tree->itemWidget(u"child-1"_s);
    // child-1 was at depth 1 and is now a root, so its identity alone does not keep the widget.
    tree->setRoots({u"child-1"_s});
    EXPECT_TRUE(child.isNull()) << "at another depth the row is built again, since rows indent themselves";
    EXPECT_EQ(depthOf.value(u"child-1"_s), 0);
    EXPECT_EQ(controller.rowIndexOf(u"root"_s), std::nullopt);

    tree->setRoots({});
    EXPECT_TRUE(controller.projection().empty());
    EXPECT_EQ(tree->heightForWidth(412), 0);
}

TEST(AdaptiveEqualGrid, BuildsCellsForTheColumnsThatFitAndStretchesALoneLastCell)
{
    QWidget page;
    std::vector<int> builtWithColumns;
    // The options are a minimum cell width of 470, at most 2 columns, a gap of 14 between columns
    // and 8 between rows, and the rule for the last row.
    auto *grid = new AdaptiveEqualGrid(
        {470, 2, 14, 8, AdaptiveLastRowPolicy::stretchSingle},
        [&](int index, int columns) {
            builtWithColumns.push_back(columns);
            auto *cell = new QLabel(u"Kart %1"_s.arg(index + 1));
            cell->setFixedHeight(60);
            cell->setStyleSheet(u"background: #e8e2d6;"_s);
            return cell;
        },
        &page);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grid);
    column->addStretch(1);
    page.resize(1000, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    grid->setItemCount(3);
    ASSERT_EQ(grid->cells().size(), 3u);
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(grid->cells()[0]->geometry(), QRect(0, 0, 493, 60));
    EXPECT_EQ(grid->cells()[1]->geometry(), QRect(507, 0, 493, 60));
    // Starts at 60 + 8 = 68 and takes the whole width, being alone in its row. The two above it
    // share 1000 - 14, which is 493 each.
    EXPECT_EQ(grid->cells()[2]->geometry(), QRect(0, 68, 1000, 60));
    QApplication::processEvents();
    EXPECT_EQ(grid->height(), 128);
    ASSERT_TRUE(testing::saveScreenshot(page, u"adaptive-equal-grid"_s));

    // Cleared so that the list holds only what the resize builds.
    builtWithColumns.clear();
    // Two columns need 2 * 470 + 14 = 954, so at 900 the grid falls back to one.
    page.resize(900, 300);
    QApplication::processEvents();
    EXPECT_EQ(grid->columns(), 1);
    EXPECT_EQ(builtWithColumns, (std::vector<int>{1, 1, 1})) << "cells are built again for one column";
    EXPECT_EQ(grid->cells()[1]->geometry(), QRect(0, 68, 900, 60));

    grid->setItemCount(0);
    EXPECT_TRUE(grid->cells().empty());
    EXPECT_EQ(grid->heightForWidth(900), 0);
}

} // namespace
} // namespace orvel
