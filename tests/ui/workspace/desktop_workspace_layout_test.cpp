/*
 * Checks the geometry functions behind the desktop workspace: the choice of layout, the split of a
 * row between two panes, and where a dragged divider or tab ends up. They are called with plain
 * numbers and no widgets. The cases sit on both sides of each limit, so moving a threshold or
 * changing whether it is inclusive fails a row.
 */
#include "ui/workspace/desktop_workspace_layout.h"

namespace orvel {
namespace {

TEST(DesktopWorkspaceLayout, PanesGoSideBySideFrom720Pixels)
{
    // The width is compared unrounded: 719.5 would round up to 720, yet it still counts as narrow.
    const std::pair<double, DesktopWorkspaceLayout> cases[] = {
        {0, DesktopWorkspaceLayout::narrow},     {719, DesktopWorkspaceLayout::narrow},
        {719.5, DesktopWorkspaceLayout::narrow}, {720, DesktopWorkspaceLayout::wide},
        {1920, DesktopWorkspaceLayout::wide},
    };
    for (const auto &[width, layout] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(desktopWorkspaceLayoutFor(width), layout);
    }
}

TEST(DesktopWorkspaceLayout, PaneStretchFollowsTheClampedRatioInThousandths)
{
    // The left share is rounded to thousandths and the right one is the rest, so both add up to
    // 1000: one third gives 333 and 667. A ratio of 0.95 is clamped to 0.8 first.
    const std::pair<double, WorkspacePaneStretch> cases[] = {
        {0.5, {500, 500}}, {1.0 / 3, {333, 667}}, {2.0 / 3, {667, 333}}, {0.95, {800, 200}}, {0.1, {200, 800}},
    };
    for (const auto &[ratio, stretch] : cases) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(workspacePaneStretch(ratio), stretch);
    }
}

TEST(DesktopWorkspaceLayout, ADividerDragMovesTheRatioByTheShareOfTheRowItCrossed)
{
    // The start ratio plus the distance moved divided by the row's width: 0.5 + (300 - 100) / 1000
    // = 0.7. The next line moves left: 0.4 + (450 - 500) / 500 = 0.3.
    EXPECT_DOUBLE_EQ(*workspaceDividerDragRatio(0.5, 100, 300, 1000), 0.7);
    EXPECT_DOUBLE_EQ(*workspaceDividerDragRatio(0.4, 500, 450, 500), 0.3);
    EXPECT_EQ(workspaceDividerDragRatio(0.5, 100, -2000, 1000), 0.2); // far left stops at 20 %
    EXPECT_EQ(workspaceDividerDragRatio(0.5, 100, 1100, 1000), 0.8);
    // A row without width has no share to compute, so there is no ratio at all instead of a
    // division by zero.
    EXPECT_EQ(workspaceDividerDragRatio(0.5, 100, 300, 0), std::nullopt);
}

TEST(DesktopWorkspaceLayout, TheDragEdgeZoneIs18PercentOfTheWidthWithin56To132Pixels)
{
    // For 311 pixels, 18 percent is 55.98 and is raised to 56; 733 gives 131.94 and is kept, while
    // 734 gives 132.12 and is cut to 132.
    const std::pair<double, double> cases[] = {
        {0, 56}, {311, 56}, {400, 72}, {500, 90}, {733, 131.94}, {734, 132}, {2000, 132},
    };
    for (const auto &[width, zone] : cases) {
        SCOPED_TRACE(width);
        EXPECT_DOUBLE_EQ(workspaceDragEdgeZone(width), zone);
    }
}

TEST(DesktopWorkspaceLayout, ADraggedTabDropsIntoThePaneOfTheEdgeZoneItIsOver)
{
    struct PositionCase {
        const char *name;
        QSizeF window;
        QRectF workspace;
        QPointF pointer;
        WorkspaceDragPosition expected;
    };
    const QSizeF window(1200, 800);
    // The box spans x from 200 to 1200, so the left zone ends at 332 and the right one starts at
    // 1068, both limits included.
    const QRectF wide(200, 0, 1000, 800); // zone 132 (180 clamped)
    const QRectF middle(0, 0, 500, 600);  // zone 90
    const QRectF narrow(0, 0, 300, 600);  // zone 56 (54 raised)
    const PositionCase cases[] = {
        {"left edge of the box", window, wide, {200, 400}, {.pane = 0}},
        {"at the left zone's end", window, wide, {332, 400}, {.pane = 0}},
        {"just past the left zone", window, wide, {333, 400}, {}},
        {"middle", window, wide, {700, 400}, {}},
        {"just before the right zone", window, wide, {1067, 400}, {}},
        {"at the right zone's start", window, wide, {1068, 400}, {.pane = 1}},
        {"last pixel of the window", window, wide, {1199.5, 400}, {.pane = 1}},
        {"left of the box, inside the window", window, wide, {199, 400}, {}},
        {"at the window's right edge", window, wide, {1200, 400}, {.outsideWindow = true}},
        {"left of the window", window, wide, {-1, 400}, {.outsideWindow = true}},
        {"above the window", window, wide, {500, -0.5}, {.outsideWindow = true}},
        {"at the window's bottom edge", window, wide, {500, 800}, {.outsideWindow = true}},
        {"middle-sized box, left", {500, 600}, middle, {90, 10}, {.pane = 0}},
        {"middle-sized box, past the left zone", {500, 600}, middle, {91, 10}, {}},
        {"middle-sized box, right", {500, 600}, middle, {410, 10}, {.pane = 1}},
        {"narrow box, left", {300, 600}, narrow, {56, 10}, {.pane = 0}},
        {"narrow box, past the left zone", {300, 600}, narrow, {57, 10}, {}},
        {"narrow box, before the right zone", {300, 600}, narrow, {243, 10}, {}},
        {"narrow box, right", {300, 600}, narrow, {244, 10}, {.pane = 1}},
        {"unknown window size", QSizeF(), middle, {-50, 10}, {}},
        {"box without a size", window, QRectF(), {0, 0}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The window's right and bottom edges already count as outside: x 1200 is out, 1199.5 is
        // in. With an unknown window size nothing counts as outside, and a box without a size has
        // no zones.
        const auto position = classifyWorkspaceDragPosition(c.pointer, c.window, c.workspace);
        EXPECT_EQ(position.pane, c.expected.pane);
        EXPECT_EQ(position.outsideWindow, c.expected.outsideWindow);
    }
}

} // namespace
} // namespace orvel
