/*
 * Lays days out in whole Monday-to-Sunday columns, finds the day under a point and grades
 * completion ratios.
 */
#include "features/routines/card/routine_heatmap_grid.h"

namespace orvel {

// A Wednesday start (day 3) moves back 1 - 3 = -2 days to its Monday.
RoutineHeatmapGrid::RoutineHeatmapGrid(const QDate &start, const QDate &end)
    : _start(start), _end(end), _gridStart(start.addDays(1 - start.dayOfWeek()))
{
    const QDate gridEnd = end.addDays(7 - end.dayOfWeek());
    _weeks = int(_gridStart.daysTo(gridEnd) / 7) + 1;
}

std::optional<QDate> RoutineHeatmapGrid::dayUnder(const QPoint &point) const
{
    // Checked before dividing: -5 / 14 is 0 and would land in the first column.
    if (point.x() < 0 || point.y() < 0)
        return std::nullopt;
    const int column = point.x() / kPitch;
    const int row = point.y() / kPitch;
    if (column >= _weeks || row >= 7)
        return std::nullopt;
    if (point.x() % kPitch > kSquare || point.y() % kPitch > kSquare)
        return std::nullopt;
    const QDate day = dayAt(column, row);
    if (!shows(day))
        return std::nullopt;
    return day;
}

int routineHeatmapLevel(double ratio)
{
    if (ratio >= 1)
        return 4;
    if (ratio >= 0.75)
        return 3;
    if (ratio >= 0.5)
        return 2;
    return ratio > 0 ? 1 : 0;
}

} // namespace orvel
