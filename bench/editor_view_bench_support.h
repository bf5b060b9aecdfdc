#pragma once

#include "editor/cells/editor_cell_editable.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_viewport.h"
#include "editor/view/creator_editor_viewport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QString>
#include <QWidget>

namespace orvel::bench {

inline void drainEditorFrames()
{
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
}

inline void clickAt(QWidget *widget, QPointF point)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    drainEditorFrames();
}

// Clicks into the cell `cellId` of the table in row `tableRow` of `tableId` and answers the widget
// that then takes its keys, or null when the cell is not found. The table stands in view first:
// in the continuous strip its grid scrolled to `tableRowInGrid`, on A4 pages its band.
inline QWidget *clickIntoTableCell(CreatorEditorViewport &view, int tableRow, const QString &tableId, int tableRowInGrid,
                                   const QString &cellId)
{
    view.scrollToRow(tableRow, true);
    drainEditorFrames();
    if (view.isPaperMode()) {
        for (auto *surface : view.viewport()->findChildren<EditorPagedTableSurface *>()) {
            for (const EditorTablePageBandFragment &band :
                 surface->configuration().tableLayout->pageBandFragments(*surface->configuration().pagePlan)) {
                if (band.band.cells.first().cell->cell.id() == cellId) {
                    view.verticalScrollBar()->setValue(static_cast<int>(band.rect.top() - 200));
                    break;
                }
            }
        }
        drainEditorFrames();
        for (auto *surface : view.viewport()->findChildren<EditorPagedTableSurface *>())
            for (const EditorPagedTableCellArea &area : surface->cellAreas())
                if (area.cellId == cellId) {
                    clickAt(surface, area.rect.topRight() + QPointF(-10, 10));
                    return surface;
                }
        return nullptr;
    }
    for (auto *table : view.viewport()->findChildren<EditorTableViewport *>()) {
        if (table->displayTable().id() != tableId)
            continue;
        EditorTableGrid *grid = table->grid();
        grid->jumpVertical(grid->rowTop(tableRowInGrid) - grid->rowTop(0) - 60);
        drainEditorFrames();
        clickAt(grid, grid->cellRect(tableRowInGrid, 0).center());
        return table->cellEditor();
    }
    return nullptr;
}

} // namespace orvel::bench
