#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace orvel {

enum class DashboardSpan {
    oneLane,  // stands in its preferred lane
    allLanes, // stands across every lane
};

// One tile of a priority dashboard. The tile is built once for its id and kept under it.
struct DashboardTile {
    QString id{};
    int priority = 0; // smaller first
    int lane = 0;     // the preferred lane, 0-based; clamped to the lanes there are
    DashboardSpan span = DashboardSpan::oneLane;
    // Makes the tile's widget, best as a child of the dashboard, so it is styled once.
    std::function<QWidget *()> builder{};
};

} // namespace orvel
