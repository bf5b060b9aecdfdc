#include "features/routines/card/routine_heatmap_grid.h"

#include <gtest/gtest.h>

namespace orvel::routine_heatmap_grid_test {

// The year before a day: the grid always has 53 week columns of 7 days.
TEST(RoutineHeatmapGrid, AYearIsFiftyThreeWeeksMondayFirst)
{
    const struct {
        const char *what;
        QDate today;
        int firstColumnDays; // shown days in the oldest column
        int lastColumnDays;
    } cases[] = {
        {"a Wednesday", QDate(2025, 3, 5), 5, 3},
        {"a Monday", QDate(2025, 3, 3), 7, 1},
        {"a Sunday", QDate(2025, 3, 9), 1, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RoutineHeatmapGrid grid(c.today.addDays(-364), c.today);
        EXPECT_EQ(grid.weeks(), 53);
        EXPECT_EQ(grid.gridStart().dayOfWeek(), 1);
        EXPECT_EQ(grid.width(), 53 * 11 + 52 * 3);
        EXPECT_EQ(RoutineHeatmapGrid::kHeight, 95);
        int first = 0;
        int last = 0;
        for (int row = 0; row < 7; ++row) {
            first += grid.shows(grid.dayAt(0, row));
            last += grid.shows(grid.dayAt(52, row));
        }
        EXPECT_EQ(first, c.firstColumnDays);
        EXPECT_EQ(last, c.lastColumnDays);
        EXPECT_EQ(grid.dayAt(52, c.today.dayOfWeek() - 1), c.today);
    }
}

// Squares are 11 px at a pitch of 14 px: the 3 px gaps, empty cells and outside points hold no day.
TEST(RoutineHeatmapGrid, APointHitsTheSquareUnderItAndNothingBetween)
{
    const QDate today(2025, 3, 5); // a Wednesday: column 52 holds Monday 3 March to today
    const RoutineHeatmapGrid grid(today.addDays(-364), today);
    const struct {
        QPoint point;
        std::optional<QDate> day;
    } cases[] = {
        {{52 * 14 + 0, 0}, QDate(2025, 3, 3)},
        {{52 * 14 + 11, 2 * 14 + 11}, QDate(2025, 3, 5)}, // the last pixel still counts
        {{52 * 14 + 12, 0}, std::nullopt},                // the gap
        {{52 * 14 + 5, 2 * 14 + 12}, std::nullopt},
        {{52 * 14 + 5, 3 * 14 + 5}, std::nullopt},        // Thursday is after today
        {{0, 0}, std::nullopt},                           // Monday of the first week is before the start
        {{0, 2 * 14}, QDate(2024, 3, 6)},                 // the first shown day
        {{53 * 14, 0}, std::nullopt},
        {{-1, 0}, std::nullopt},
        {{5, 7 * 14}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(grid.dayUnder(c.point), c.day);
    }
}

TEST(RoutineHeatmapGrid, LevelsFollowTheRatio)
{
    const struct {
        double ratio;
        int level;
    } cases[] = {{0, 0}, {0.01, 1}, {1.0 / 3, 1}, {0.5, 2}, {2.0 / 3, 2}, {0.75, 3}, {0.99, 3}, {1, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(routineHeatmapLevel(c.ratio), c.level) << c.ratio;
}

} // namespace orvel::routine_heatmap_grid_test
