#pragma once

#include "editor/tables/editor_accessible_table_cells.h"

#include <QAccessibleWidget>
#include <QHash>
#include <optional>

namespace orvel {

// A table view's accessible interface: the widget's own children, then a node per cell that
// names the cell's text ("Boş hücre" when empty), is a column header in the header row, tells
// its heading level and whether it is the active cell, and activates the cell when pressed.
// The nodes live as long as their cell is shown and their view exists.
class EditorTableCellsAccessible final : public QAccessibleWidget {
public:
    EditorTableCellsAccessible(QWidget *widget, EditorAccessibleTableCells &cells);
    ~EditorTableCellsAccessible() override;

    // Makes Qt build this interface for the table views.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    EditorAccessibleTableCells &cells() const { return _cells; }
    // The node now shown under `key`; none once the cell left the view.
    std::optional<EditorTableCellNode> node(const QString &key) const;

private:
    QAccessibleInterface *_cellInterface(const QString &key) const;

    EditorAccessibleTableCells &_cells;
    mutable QHash<QString, QAccessible::Id> _cellIds;
};

} // namespace orvel
