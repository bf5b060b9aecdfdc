#pragma once

#include "features/shared/widgets/dashboard_tile.h"

#include <QStringList>

#include <vector>

namespace orvel {

// One row of a priority dashboard, top to bottom: either one tile across the whole width or
// side-by-side lanes, each a stack of tiles `gap` apart.
struct DashboardRow {
    double gapBefore = 0;
    bool fullWidth = false;
    std::vector<QStringList> lanes; // one lane holding one tile for a full-width row

    bool operator==(const DashboardRow &other) const = default;
};

// Where the tiles of a priority dashboard stand at one width.
struct PrioritySpanDashboardLayout {
    int lanes = 1;
    std::vector<DashboardRow> rows;

    // As many lanes as fit at `minLaneWidth` up to `maxLanes`; the tiles by ascending priority
    // (equal priorities in their listed order). In one lane every tile stands alone in the
    // column. With several lanes one-lane tiles gather in their lane until an all-lanes tile
    // or the end closes the row of lanes.
    static PrioritySpanDashboardLayout forWidth(const std::vector<DashboardTile> &tiles, double width,
                                                double minLaneWidth, int maxLanes, double gap);
};

} // namespace orvel
