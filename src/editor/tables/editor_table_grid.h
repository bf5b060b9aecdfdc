#pragma once

#include "domain/document/document_table_row.h"
#include "editor/cells/editor_cell_text.h"
#include "editor/tables/editor_accessible_table_cells.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

class QScrollBar;

namespace orvel {

class DocumentTable;
class EditorTableViewport;

// The grid of a continuous table panel: 224 px columns, rows as tall as their tallest cell,
// scrolled inside the panel in both directions with thin scroll bars over the content. It
// paints every visible cell itself and places the viewport's one cell editor over the
// active cell. Vertical positions are told relative to the viewport's anchor row, so a far
// row can be brought to the top without reading the rows before it again.
class EditorTableGrid : public QWidget, public EditorAccessibleTableCells {
    Q_OBJECT

public:
    explicit EditorTableGrid(EditorTableViewport &viewport);
    ~EditorTableGrid() override;

    // The table or its look changed: measures the rows again (reusing unchanged ones).
    void refresh();

    double horizontalOffset() const;
    double maxHorizontalOffset() const;
    void jumpHorizontal(double offset);
    // The vertical offset from the top of the anchor row.
    double verticalOffset() const;
    double minVerticalOffset() const;
    double maxVerticalOffset() const;
    void jumpVertical(double offsetFromAnchor);

    double rowTop(int row) const;
    double rowHeight(int row) const;
    int rowCount() const { return static_cast<int>(_rowHeights.size()); }
    // A cell's box in the grid's coordinates (possibly outside the visible area).
    QRectF cellRect(int row, int column) const;
    // Where the cell's text stands in the grid's coordinates, and its width.
    QRectF cellTextRect(int row, int column) const;
    // Whether some of the row lies in or near the visible area.
    bool rowIsMounted(int row) const;
    // The laid-out text of a cell that is not being edited (the editor's otherwise).
    const EditorCellTextLayout *cellTextLayout(const QString &cellId);
    // Scrolls so that the grid rectangle lies inside the visible area (centred when asked).
    void reveal(const QRectF &rect, bool center = false);
    // The style a cell's text is drawn in, the cell editor's included.
    EditorTextStyle cellStyle(const DocumentTableCell &cell, bool header) const;

    // A finger's tap at a point of the grid: the cell there starts editing with the caret where
    // the finger landed, as a click does.
    void tapAt(QPointF point);
    // The cells of the rows in or near view, keyed by cell id.
    QList<EditorTableCellNode> accessibleCells() const override;
    void activateAccessibleCell(const QString &cellId) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct RowMeasure {
        std::optional<DocumentTableRow> row;
        bool header = false;
        double height = 0;
    };
    RenderEditorCellText &_text(const DocumentTableCell &cell, bool header, double width);
    EditorCellText _cellText(const DocumentTableCell &cell, bool header) const;
    double _measureRow(const DocumentTableRow &row, bool header);
    std::optional<std::pair<int, int>> _cellAt(QPointF point) const;
    // Starts editing the cell with the caret nearest to `point`.
    void _tapCell(std::pair<int, int> at, QPointF point);
    void _updateScrollBars();
    void _placeEditor();
    void _paintCell(QPainter &painter, int row, int column);

    EditorTableViewport &_viewport;
    QScrollBar *_horizontal;
    QScrollBar *_vertical;
    QList<double> _rowTops; // one more than rows: the last is the total height
    QList<double> _rowHeights;
    QHash<QString, RowMeasure> _measures; // by row id
    QHash<QString, std::shared_ptr<RenderEditorCellText>> _texts; // by cell id
    double _styleScale = -1;
    EditorTextStyle _style;
    std::optional<std::pair<QString, QPointF>> _pressedCell; // cell id, global point
};

} // namespace orvel
