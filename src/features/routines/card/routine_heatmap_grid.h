#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <optional>

namespace orvel {

// The year grid of a routine's heatmap: week columns from the Monday on or before `start` to
// the Sunday on or after `end`, Monday at the top, an 11 px square per day, 3 px apart. Days
// outside start..end stay empty, so the first and last columns can be partial.
class RoutineHeatmapGrid {
public:
    static constexpr int kSquare = 11;
    static constexpr int kPitch = 14; // a square and its gap
    static constexpr int kHeight = 7 * kSquare + 6 * (kPitch - kSquare);

    RoutineHeatmapGrid(const QDate &start, const QDate &end);

    const QDate &start() const { return _start; }
    const QDate &end() const { return _end; }
    const QDate &gridStart() const { return _gridStart; }
    int weeks() const { return _weeks; }
    int width() const { return _weeks * kSquare + (_weeks - 1) * (kPitch - kSquare); }

    // The day of column `column` (0 the oldest week) and row `row` (0 Monday); it may lie
    // outside start..end.
    QDate dayAt(int column, int row) const { return _gridStart.addDays(7 * column + row); }
    bool shows(const QDate &day) const { return day >= _start && day <= _end; }
    QRect squareOf(int column, int row) const { return {column * kPitch, row * kPitch, kSquare, kSquare}; }
    // The day whose square holds the point of the drawing area; the gaps, empty cells and
    // points outside the columns hold none.
    std::optional<QDate> dayUnder(const QPoint &point) const;

private:
    QDate _start;
    QDate _end;
    QDate _gridStart;
    int _weeks;
};

// How dark a day's square is, 0 to 4, from the day's completion ratio.
int routineHeatmapLevel(double ratio);

} // namespace orvel
