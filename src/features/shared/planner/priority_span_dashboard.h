#pragma once

#include "features/shared/widgets/dashboard_tile.h"

#include <QHash>
#include <QWidget>

#include <vector>

namespace orvel {

// Tiles by priority in one column or in side-by-side lanes, as the width allows (see
// `PrioritySpanDashboardLayout`). Each tile is built once for its id (its objectName) and
// only moved when the arrangement changes, so a tile keeps what it holds when the width
// switches between one lane and several; tiles whose id is gone are deleted. No tiles show
// nothing.
class PrioritySpanDashboard : public QWidget {
public:
    struct Options {
        double minLaneWidth = 400;
        int maxLanes = 2;
        double gap = 10;
    };

    explicit PrioritySpanDashboard(Options options, QWidget *parent = nullptr);

    void setTiles(std::vector<DashboardTile> tiles);

    QWidget *tile(const QString &id) const { return _widgets.value(id); }
    // The lanes of the last placement.
    int laneCount() const { return _lanes; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the tiles at `width`; returns the height they need.
    int _place(int width);
    // The height the tiles need at `width`.
    int _measure(int width) const;

    Options _options;
    std::vector<DashboardTile> _tiles;
    QHash<QString, QWidget *> _widgets;
    int _lanes = 1;
};

} // namespace orvel
