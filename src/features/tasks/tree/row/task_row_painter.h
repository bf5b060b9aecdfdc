#pragma once

#include "features/tasks/tree/row/task_row_geometry.h"
#include "features/tasks/tree/row/task_section_header_geometry.h"

#include <QPainter>
#include <QPalette>

namespace orvel {

// What the list adds to a row's own facts while it is shown.
struct TaskRowPaintState {
    bool timerRunning = false;
    TaskRowControl hovered = TaskRowControl::none;
    TaskRowControl focused = TaskRowControl::none; // the control that holds the keyboard focus
    bool dragged = false;    // the row's handle is being dragged
    qreal dropOutline = 0;   // 0..1: how far the outline of a drop target has faded in
};

void paintTaskRow(QPainter &painter, const TaskRowGeometry &geometry, const TaskRowFacts &facts,
                  const TaskRowMeasures &measures, const TaskRowPaintState &state, const QPalette &palette);

struct TaskSectionHeaderPaintState {
    TaskSectionHeaderControl hovered = TaskSectionHeaderControl::none;
    bool handleFocused = false;
    bool dragged = false;
    qreal dropHighlight = 0; // 0..1
};

void paintTaskSectionHeader(QPainter &painter, const TaskSectionHeaderGeometry &geometry,
                            const TaskSectionHeaderFacts &facts, const TaskRowMeasures &measures,
                            const TaskSectionHeaderPaintState &state, const QPalette &palette);

// The secondary colour of the rows' texts: the accent's muted tone for the theme.
QColor taskRowSecondaryColor(const QPalette &palette);

} // namespace orvel
