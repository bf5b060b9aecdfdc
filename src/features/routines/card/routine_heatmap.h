#pragma once

#include "domain/models/routine.h"
#include "features/routines/card/routine_heatmap_grid.h"

#include <QDate>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QScrollArea;

namespace orvel {

// What the heatmap draws: the days start..end of one routine, its completions and tracked
// seconds by day key, and the selected day.
struct RoutineHeatmapInputs {
    QDate start;
    QDate end;
    Routine routine{RoutineFields{}};
    std::map<QString, qint64> counts;
    std::map<QString, qint64> seconds;
    QDate selected;
    bool operator==(const RoutineHeatmapInputs &) const = default;
};

// The drawing area: every day's square painted on one canvas, hit-tested by arithmetic. The
// tooltip shows 250 ms after the pointer rests: the hovered day's progress, or "Günlük rutin
// ilerlemesi" between days.
class RoutineHeatmapCanvas : public QWidget {
public:
    RoutineHeatmapCanvas(std::function<void(const QDate &)> onSelect, QWidget *parent = nullptr);

    // Repaints only when something it draws differs.
    void setInputs(RoutineHeatmapInputs inputs);
    const RoutineHeatmapGrid &grid() const { return _grid; }
    const std::optional<QDate> &hoveredDay() const { return _hovered; }
    // What the tooltip says now.
    QString toolTipText() const;
    // The level of a shown day's square.
    int levelOf(const QDate &day) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The level of a shown day from the inputs.
    int _levelOn(const QDate &day) const;
    void _hover(std::optional<QDate> day);
    void _showToolTip();

    std::function<void(const QDate &)> _onSelect;
    RoutineHeatmapInputs _inputs;
    RoutineHeatmapGrid _grid{QDate(2000, 1, 1), QDate(2000, 1, 1)};
    std::vector<int> _levels; // per cell, column by column; -1 for an empty cell
    std::optional<QDate> _hovered;
    QPoint _pointer;
    QTimer _toolTipDelay;
};

// `_RoutineHeatmap`: the weekday labels beside the drawing area in a horizontal scroll view,
// which jumps to the latest weeks once it is first shown.
class RoutineHeatmap : public QWidget {
public:
    RoutineHeatmap(std::function<void(const QDate &)> onSelect, QWidget *parent = nullptr);

    void setInputs(RoutineHeatmapInputs inputs) { _canvas->setInputs(std::move(inputs)); }
    RoutineHeatmapCanvas *canvas() const { return _canvas; }
    QScrollArea *scrollArea() const { return _scroll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    RoutineHeatmapCanvas *_canvas;
    QScrollArea *_scroll;
    bool _scrolledToEnd = false;
};

} // namespace orvel
