/*
 * Tests the widget that lays columns out side by side, as tabs or in a scrolling row, depending on
 * its width and the column count. ColumnsPage hosts it at a fixed size and records three things:
 * the columns built, the weights reported and the tabs chosen. The widget asks its host for
 * content by index and reports user actions back; new settings reach it through configure(). In
 * the pointer tests drag() leaves the mouse button down, so a test can look at the state in
 * mid-drag before it calls release().
 */
#include "features/shared/document/columns/creator_resizable_columns.h"

#include "features/shared/shared_components_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The columns on a page of the given size; every built column and every report is written down.
struct ColumnsPage {
    ColumnsPage(int count, QList<double> weights, int width, int height = 400, int active = 0)
        : page(OrvelTheme::light(), width, 0)
    {
        // The builder makes a new label per call, so the list of built indexes shows when a column
        // was built again. The other two callbacks only record and never feed a change back, as a
        // real host would.
        columns = new CreatorResizableColumns(
            {.columnCount = count, .weights = std::move(weights), .activeColumn = active},
            [this](int index) -> QWidget * {
                built << index;
                auto *label = new QLabel(u"İçerik "_s + QString::number(index + 1));
                label->setAlignment(Qt::AlignCenter);
                return label;
            },
            [this](const QList<double> &weights) { reported << weights; },
            [this](int index) { chosen << index; });
        columns->setMinimumHeight(height);
        page.add(columns);
        page.show(height);
        // Set again after showing, so that the widths the tests calculate with are the page's
        // exact size.
        page.page.resize(width, height);
        QApplication::processEvents();
    }

    // Null when the layout has no such column; the tests use that to show that something was not
    // created.
    QWidget *box(int index) const { return columns->findChild<QWidget *>(u"creator-column-"_s + QString::number(index)); }
    QWidget *divider(int index) const
    {
        return columns->findChild<QWidget *>(u"creator-column-divider-"_s + QString::number(index));
    }
    QWidget *tab(int index) const { return columns->findChild<QWidget *>(u"creator-column-tab-"_s + QString::number(index)); }
    // Presses at the handle's centre and sends one move with the left button still held. Sending
    // it directly delivers it before the call returns, and the drag stays open until release().
    void drag(int dividerIndex, int dx)
    {
        QWidget *handle = divider(dividerIndex);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)), handle->mapToGlobal(QPointF(start + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    void release(int dividerIndex) { QTest::mouseRelease(divider(dividerIndex), Qt::LeftButton); }
    // Hands over a whole new configuration, as a host does when it rebuilds. A reveal left at 0 is
    // the same request number the page starts with.
    void configure(int count, QList<double> weights, int active = 0, int reveal = 0)
    {
        columns->setConfiguration({.columnCount = count, .weights = std::move(weights), .activeColumn = active,
                                   .revealRequest = reveal});
        QApplication::processEvents();
    }

    testing::ComponentPage page;
    CreatorResizableColumns *columns;
    QList<int> built;
    QList<QList<double>> reported;
    QList<int> chosen;
};

double sum(const QList<double> &weights) { return std::accumulate(weights.begin(), weights.end(), 0.0); }

TEST(CreatorResizableColumns, NoColumnsBuildNothing)
{
    ColumnsPage view(0, {}, 1200);
    EXPECT_EQ(view.columns->arrangement(), CreatorColumnsArrangement::empty);
    EXPECT_TRUE(view.built.isEmpty());
    EXPECT_EQ(view.box(0), nullptr);
}

TEST(CreatorResizableColumns, SideBySideColumnsTakeTheirWeightedWidthsWithDividersBetween)
{
    // 1212 less two dividers of 12 leaves 1188. Equal shares of 198 for the first two rise to 240,
    // and the third takes the remaining 708.
    ColumnsPage view(3, {1, 1, 4}, 1212);
    ASSERT_EQ(view.columns->arrangement(), CreatorColumnsArrangement::sideBySide);
    EXPECT_EQ(view.box(0)->width(), 240);
    EXPECT_EQ(view.box(1)->width(), 240);
    EXPECT_EQ(view.box(2)->width(), 708);
    EXPECT_EQ(view.divider(0)->geometry().left(), 240);
    EXPECT_EQ(view.divider(1)->width(), 12);
    // Dividers stand only between columns, so three columns have dividers 0 and 1.
    EXPECT_EQ(view.divider(2), nullptr);
    EXPECT_EQ(view.built, (QList<int>{0, 1, 2}));
    view.page.screenshot(u"creator_resizable_columns_side_by_side"_s);
}

TEST(CreatorResizableColumns, ADragReportsOnceOnReleaseAndStopsAtTheMinimumWidth)
{
    ColumnsPage view(2, {1, 1}, 812);
    ASSERT_EQ(view.box(1)->width(), 400);
    // Far more than the 160 pixels the right column can give up: the 800 shared by both ends as
    // 560 and 240, which makes the weights 1.4 and 0.6.
    view.drag(0, 1000);
    EXPECT_TRUE(view.reported.isEmpty()) << "nothing is told while the drag moves";
    EXPECT_EQ(view.box(1)->width(), 240);
    view.release(0);
    ASSERT_EQ(view.reported.size(), 1);
    EXPECT_NEAR(view.reported[0][0], 1.4, 1e-9);
    EXPECT_NEAR(sum(view.reported[0]), 2, 1e-9);
    EXPECT_EQ(view.built, (QList<int>{0, 1})) << "resizing moves the contents, it never rebuilds them";
}

TEST(CreatorResizableColumns, ACancelledDragPutsTheWeightsBackSilently)
{
    ColumnsPage view(2, {1, 1}, 812);
    view.drag(0, 100);
    ASSERT_NE(view.box(0)->width(), 400);
    QTest::keyClick(view.divider(0), Qt::Key_Escape);
    EXPECT_EQ(view.columns->weights(), (QList<double>{1, 1}));
    EXPECT_EQ(view.box(0)->width(), 400);
    // The mouse button is still down after Escape; letting it go must not report the cancelled
    // weights.
    view.release(0);
    EXPECT_TRUE(view.reported.isEmpty());
}

TEST(CreatorResizableColumns, AParentRebuildDuringADragKeepsTheDraggedWeightsButACountChangeEndsIt)
{
    ColumnsPage view(2, {1, 1}, 812);
    view.drag(0, 100);
    const QList<double> dragged = view.columns->weights();
    // The same count with other weights arrives in mid-drag. Taking them over would pull the
    // divider away from the pointer, so the dragged weights win.
    view.configure(2, {3, 1});
    EXPECT_EQ(view.columns->weights(), dragged);
    // With a third column the dragged pair of weights no longer fits the layout, so the new
    // configuration is taken whole.
    view.configure(3, {1, 1, 1});
    EXPECT_EQ(view.columns->weights(), (QList<double>{1, 1, 1}));
    view.release(0);
    EXPECT_TRUE(view.reported.isEmpty()) << "the drag ended with the count change";
}

TEST(CreatorResizableColumns, KeyboardStepsReportOnlyRealChanges)
{
    ColumnsPage view(2, {1, 1}, 812);
    view.divider(0)->setFocus();
    QTest::keyClick(view.divider(0), Qt::Key_Right);
    ASSERT_EQ(view.reported.size(), 1);
    // One step moves the divider 24 pixels, from 400 to 424 of the 800 shared, and the pair's
    // weights sum to 2: 424 × 2 / 800 = 1.06.
    EXPECT_NEAR(view.reported[0][0], 424.0 * 2 / 800, 1e-9);
    // Pushed to the end the right column is at 240; a further step changes nothing.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(view.divider(0), Qt::Key_Right);
    // From 424 the limit of 560 is 136 pixels away, which six steps cover, so the ten steps above
    // are sure to have reached it.
    const qsizetype reports = view.reported.size();
    QTest::keyClick(view.divider(0), Qt::Key_Right);
    EXPECT_EQ(view.reported.size(), reports);
    EXPECT_EQ(view.box(1)->width(), 240);
}

// A screen reader steps the divider as the arrow keys do, 24 px a step.
TEST(CreatorResizableColumns, TheDividersAccessibilityActionsStepLikeTheArrowKeys)
{
    ColumnsPage view(2, {1, 1}, 812);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(view.divider(0));
    ASSERT_TRUE(node);
    QAccessibleActionInterface *actions = node->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::decreaseAction()));

    actions->doAction(QAccessibleActionInterface::increaseAction());
    ASSERT_EQ(view.reported.size(), 1);
    EXPECT_NEAR(view.reported[0][0], 424.0 * 2 / 800, 1e-9);
    EXPECT_EQ(view.divider(0)->accessibleDescription(), u"Ayraç 1 sağa taşındı"_s);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    ASSERT_EQ(view.reported.size(), 2);
    // The step back returns the left column from 424 to 400, which is a weight of 1 again.
    EXPECT_NEAR(view.reported[1][0], 1.0, 1e-9);
    EXPECT_EQ(view.divider(0)->accessibleDescription(), u"Ayraç 1 sola taşındı"_s);
}

TEST(CreatorResizableColumns, NarrowSpaceShowsTabsAndOnlyTheActiveColumn)
{
    ColumnsPage view(3, {1, 1, 1}, 600);
    ASSERT_EQ(view.columns->arrangement(), CreatorColumnsArrangement::tabs);
    EXPECT_EQ(view.tab(0)->width(), 200);
    EXPECT_EQ(view.built, (QList<int>{0}));
    view.page.screenshot(u"creator_resizable_columns_tabs"_s);

    QTest::mouseClick(view.tab(0), Qt::LeftButton);
    EXPECT_TRUE(view.chosen.isEmpty()) << "the active tab does nothing";
    QTest::mouseClick(view.tab(2), Qt::LeftButton);
    EXPECT_EQ(view.chosen, (QList<int>{2}));
    // Choosing a tab only reports the index. The old column stays until the host answers with a
    // new active column, as configure() does below.
    EXPECT_NE(view.columns->panel(0), nullptr) << "the view never changes the active column itself";

    const QPointer<QWidget> first = view.columns->panel(0);
    view.configure(3, {1, 1, 1}, 2);
    EXPECT_EQ(view.columns->panel(0), nullptr);
    // Deferred deletions are not delivered by a plain processEvents() call here, so they are
    // flushed before the pointer is expected to be null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a column off the screen loses its view";
    EXPECT_NE(view.columns->panel(2), nullptr);
}

TEST(CreatorResizableColumns, TenTabsIn600PixelsScroll)
{
    // No weights are given, so they count as 1. Ten tabs at the minimum of 88 need 880 pixels,
    // more than the 600 there are.
    ColumnsPage view(10, {}, 600);
    EXPECT_EQ(view.tab(9)->width(), 88);
    EXPECT_GT(view.columns->findChild<QScrollArea *>(u"creator-resizable-columns-tab-scroll"_s)->horizontalScrollBar()->maximum(), 0);
}

TEST(CreatorResizableColumns, AColumnKeepsItsContentWhenTheArrangementChanges)
{
    // Wide enough for side by side, so both columns are built before the page shrinks below 800
    // and turns to tabs.
    ColumnsPage view(2, {1, 1}, 1000);
    QWidget *first = view.columns->panel(0);
    view.page.page.resize(700, 400);
    QApplication::processEvents();
    ASSERT_EQ(view.columns->arrangement(), CreatorColumnsArrangement::tabs);
    EXPECT_EQ(view.columns->panel(0), first);
    EXPECT_EQ(view.built, (QList<int>{0, 1}));
}

TEST(CreatorResizableColumns, ScrollingBuildsOnlyVisibleColumnsAndARevealBringsTheActiveOne)
{
    ColumnsPage view(9, QList<double>(9, 1.0), 1200);
    ASSERT_EQ(view.columns->arrangement(), CreatorColumnsArrangement::scrolling);
    EXPECT_EQ(view.columns->laidOutWidths(), QList<double>(9, 400));
    // Columns start at 0, 412, 824 and 1236; the fourth begins beyond the 1200 pixels on show and
    // is not built.
    EXPECT_EQ(view.built, (QList<int>{0, 1, 2}));

    view.configure(9, QList<double>(9, 1.0), 8, 1);
    // Column 8 starts at 8 × 412 = 3296 and ends at 3696; aligning that end with the viewport's
    // right edge gives 2496.
    EXPECT_EQ(view.columns->horizontalOffset(), 8 * 412 + 400 - 1200);
    EXPECT_NE(view.columns->panel(8), nullptr);
    EXPECT_EQ(view.columns->panel(0), nullptr);

    // Scrolled away, the same active column comes back into view only on a new request.
    view.columns->findChild<QScrollBar *>()->setValue(0);
    // Request 1 was already carried out, so repeating it leaves the user's scroll position alone;
    // the higher number below scrolls again.
    view.configure(9, QList<double>(9, 1.0), 8, 1);
    EXPECT_EQ(view.columns->horizontalOffset(), 0);
    view.configure(9, QList<double>(9, 1.0), 8, 2);
    EXPECT_EQ(view.columns->horizontalOffset(), 8 * 412 + 400 - 1200);
}

} // namespace
} // namespace orvel
