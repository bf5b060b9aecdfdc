/*
 * Holds the stateless geometry of the workspace: layout choice, pane stretches, divider drags and
 * drop zones for dragged tabs. Ratios share one clamp, so a drag and the stretches built from it
 * stay within the same limits.
 */
#include "ui/workspace/desktop_workspace_layout.h"

#include "ui/workspace/workspace_window.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

double clampRatio(double ratio)
{
    return std::clamp(ratio, WorkspaceWindow::minRatio, WorkspaceWindow::maxRatio);
}

// Left and top edges inside, right and bottom edges outside.
bool inside(QPointF point, double left, double top, double width, double height)
{
    return point.x() >= left && point.y() >= top && point.x() < left + width && point.y() < top + height;
}

} // namespace

DesktopWorkspaceLayout desktopWorkspaceLayoutFor(double width)
{
    return width >= desktopWorkspaceWideMinWidth ? DesktopWorkspaceLayout::wide : DesktopWorkspaceLayout::narrow;
}

WorkspacePaneStretch workspacePaneStretch(double ratio)
{
    // Rounding matters: 1 − 0.8 falls just below 0.2 in floating point, and truncation would give
    // 199 instead of 200.
    const double clamped = clampRatio(ratio);
    return {static_cast<int>(std::lround(clamped * 1000)), static_cast<int>(std::lround((1 - clamped) * 1000))};
}

std::optional<double> workspaceDividerDragRatio(double startRatio, double startX, double x, double rowWidth)
{
    // Written as a negation so that NaN is refused too.
    if (!(rowWidth > 0))
        return std::nullopt;
    // From 0.5, a move from 400 to 520 in a row of 1200 gives 0.6.
    return clampRatio(startRatio + (x - startX) / rowWidth);
}

double workspaceDragEdgeZone(double width)
{
    return std::clamp(width * 0.18, 56.0, 132.0);
}

WorkspaceDragPosition classifyWorkspaceDragPosition(QPointF pointer, QSizeF window, QRectF workspace)
{
    if (window.width() > 0 && window.height() > 0 && !inside(pointer, 0, 0, window.width(), window.height()))
        return {.outsideWindow = true};
    if (!(workspace.width() > 0 && workspace.height() > 0) ||
        !inside(pointer, workspace.left(), workspace.top(), workspace.width(), workspace.height()))
        return {};
    const double zone = workspaceDragEdgeZone(workspace.width());
    const double x = pointer.x() - workspace.left();
    // In a workspace 100 wide the zones of 56 overlap, and the left one wins because it is tested
    // first.
    if (x <= zone)
        return {.pane = 0};
    if (x >= workspace.width() - zone)
        return {.pane = 1};
    return {};
}

} // namespace orvel
