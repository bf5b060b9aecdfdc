#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace orvel {

// From this width on the workspace lays its panes side by side; below it only the focused pane shows.
inline constexpr double desktopWorkspaceWideMinWidth = 720;

enum class DesktopWorkspaceLayout { narrow, wide };

DesktopWorkspaceLayout desktopWorkspaceLayoutFor(double width);

// The stretch factors of pane 0 and pane 1 for a ratio (clamped to 0.2..0.8): ratio × 1000
// and (1 − ratio) × 1000, each rounded to the nearest whole number.
struct WorkspacePaneStretch {
    int left = 500;
    int right = 500;
    bool operator==(const WorkspacePaneStretch &other) const = default;
};
WorkspacePaneStretch workspacePaneStretch(double ratio);

// The ratio during a divider drag: the ratio at the start plus the pointer's horizontal
// movement over the width of the two-pane row, clamped to 0.2..0.8; nothing while the row
// has no positive width.
std::optional<double> workspaceDividerDragRatio(double startRatio, double startX, double x, double rowWidth);

// How far from each side of the workspace a dragged tab drops into that side's pane:
// 0.18 × the width, clamped to 56..132.
double workspaceDragEdgeZone(double width);

// Where a dragged tab would drop: pane 0 (left edge zone), pane 1 (right edge zone) or
// none, and whether the pointer has left the window.
struct WorkspaceDragPosition {
    std::optional<int> pane{};
    bool outsideWindow = false;
    bool operator==(const WorkspaceDragPosition &other) const = default;
};

// `pointer` and `workspace` (the workspace view's box) are in the window's logical
// coordinates; `window` is the window's logical size, empty when unknown.
WorkspaceDragPosition classifyWorkspaceDragPosition(QPointF pointer, QSizeF window, QRectF workspace);

} // namespace orvel
