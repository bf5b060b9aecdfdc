#pragma once

#include "editor/controller/editor_row.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/viewport/editor_layout_configuration.h"
#include "editor/viewport/editor_row_layout.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace orvel {

// What the editor view, the caret movement, the painter and the export ask of a layout
// of one document column, whether it shows a continuous strip or A4 pages. Coordinates
// are canvas pixels (y down); positions are document offsets into the titles joined by
// "\n". Configure before any query, again whenever an input changes, and dispose once.
// UI thread only.
class EditorCanvasLayout {
public:
    virtual ~EditorCanvasLayout() = default;

    virtual void configure(const EditorLayoutConfiguration &configuration) = 0;

    virtual const EditorRowList &rows() const = 0;
    virtual const QList<int> &lineStarts() const = 0;
    virtual double totalHeight() const = 0;
    // The x of the page column on the canvas; 0 for the continuous strip.
    virtual double pageOriginX() const = 0;
    virtual double rowTop(int index) const = 0;
    virtual int indexAtY(double y) const = 0;
    virtual EditorRowLayout layoutRow(int index) = 0;
    virtual bool isRowVisible(int index) const = 0;
    // The rows that fill [top, top + height), in order.
    virtual QList<EditorRowLayout> measureRange(double top, double height) = 0;
    // Lays out what measureRange would show for the window, so a jump there can be aimed at
    // the rows' real heights; answers whether a height changed on the way, which may have
    // moved every top below it. A layout measured whole answers false.
    virtual bool settleRange(double top, double height) = 0;
    virtual QRectF getCaretRect(EditorTextPosition position) = 0;
    virtual EditorTextPosition getPositionForOffset(QPointF point) = 0;
    // The next configuration measures everything again.
    virtual void invalidateFontMetrics() = 0;
    virtual void dispose() = 0;

protected:
    EditorCanvasLayout() = default;
    EditorCanvasLayout(const EditorCanvasLayout &) = delete;
    EditorCanvasLayout &operator=(const EditorCanvasLayout &) = delete;
};

} // namespace orvel
