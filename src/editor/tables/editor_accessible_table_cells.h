#pragma once

#include <QList>
#include <QRectF>
#include <QString>

namespace orvel {

// One cell of a table view as assistive technology is told of it.
struct EditorTableCellNode {
    // Unique among the view's cells now shown; a cell over several bands has a node in each.
    QString key;
    QString text;
    // In the view widget's coordinates.
    QRectF rect;
    bool header = false;
    int headingLevel = 0;
    bool selected = false;

    bool operator==(const EditorTableCellNode &other) const = default;
};

// A table view that paints its cells itself and tells assistive technology of them.
class EditorAccessibleTableCells {
public:
    // The cells in view, in reading order.
    virtual QList<EditorTableCellNode> accessibleCells() const = 0;
    // Activates the cell as a tap at the centre of its node would.
    virtual void activateAccessibleCell(const QString &key) = 0;

protected:
    ~EditorAccessibleTableCells() = default;
};

} // namespace orvel
