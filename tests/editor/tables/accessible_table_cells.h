/*
 * Gives table view tests a fixed table, the list of what its cells should announce, and helpers
 * that read and press cell nodes through Qt's accessibility interfaces. A test shows
 * announcedTable() in a view, takes the nodes from accessibleCellNodes(), turns them into plain
 * values with announcedCells() and compares these with kAnnouncedTableCells. Table and list must
 * change together, as the list follows the table's cells row by row. pressCell() then acts on one
 * of the same nodes.
 */
#pragma once

#include "domain/document/document_table.h"

#include <QAccessible>
#include <QList>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvel::table_view_test {

// A header row, then an empty cell beside a second-level heading, then a cell long enough that
// its centre falls inside its text.
inline DocumentTable announcedTable()
{
    using Cell = DocumentTableCell;
    const QList<DocumentTableRow> rows{
        DocumentTableRow(QStringLiteral("r0"), {Cell(QStringLiteral("r0c0"), QStringLiteral("Gün")),
                                                Cell(QStringLiteral("r0c1"), QStringLiteral("İş"))}),
        DocumentTableRow(QStringLiteral("r1"), {Cell(QStringLiteral("r1c0"), QString()),
                                                Cell(QStringLiteral("r1c1"), QStringLiteral("Plan"), DocumentTextFormat(2))}),
        DocumentTableRow(QStringLiteral("r2"),
                         {Cell(QStringLiteral("r2c0"), QStringLiteral("uzun bir hücre metni burada duruyor, sonuna dek")),
                          Cell(QStringLiteral("r2c1"), QStringLiteral("son"))})};
    return DocumentTable(QStringLiteral("t"), {QStringLiteral("c0"), QStringLiteral("c1")}, rows, true);
}

// What assistive technology hears of a cell node.
struct AnnouncedCell {
    QString name;
    QAccessible::Role role;
    QString description;

    bool operator==(const AnnouncedCell &other) const = default;
    // gtest prints a mismatch through this operator, so a failure shows name, role and
    // description.
    friend std::ostream &operator<<(std::ostream &out, const AnnouncedCell &cell)
    {
        return out << cell.name.toStdString() << " (role " << int(cell.role) << ", " << cell.description.toStdString()
                   << ")";
    }
};

// The index is row * 2 + column, so r2c0 is entry 4. The empty r1c0 is expected under a spoken
// placeholder, and the heading level of r1c1 in the description while its role stays Cell.
inline const QList<AnnouncedCell> kAnnouncedTableCells{
    {QStringLiteral("Gün"), QAccessible::ColumnHeader, {}},
    {QStringLiteral("İş"), QAccessible::ColumnHeader, {}},
    {QStringLiteral("Boş hücre"), QAccessible::Cell, {}},
    {QStringLiteral("Plan"), QAccessible::Cell, QStringLiteral("Başlık düzeyi 2")},
    {QStringLiteral("uzun bir hücre metni burada duruyor, sonuna dek"), QAccessible::Cell, {}},
    {QStringLiteral("son"), QAccessible::Cell, {}},
};

// The cell nodes of a table view's accessible interface (its children that stand for no widget).
inline QList<QAccessibleInterface *> accessibleCellNodes(QWidget *view)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QList<QAccessibleInterface *> cells;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *child = table->child(i);
        // EXPECT, not ASSERT, because gtest's ASSERT macros cannot be used in a function that
        // returns a value; the loop goes on after a failure, hence the null check below.
        EXPECT_NE(child, nullptr) << i;
        if (child && !child->object()) {
            EXPECT_EQ(child->parent(), table);
            // i counts the widget children too, so it can differ from the node's place in cells.
            EXPECT_EQ(table->indexOfChild(child), i);
            cells.append(child);
        }
    }
    return cells;
}

inline QList<AnnouncedCell> announcedCells(const QList<QAccessibleInterface *> &cells)
{
    QList<AnnouncedCell> heard;
    for (QAccessibleInterface *cell : cells)
        heard.append({cell->text(QAccessible::Name), cell->role(), cell->text(QAccessible::Description)});
    return heard;
}

// Presses a node the way a screen reader does.
inline void pressCell(QAccessibleInterface *cell)
{
    QAccessibleActionInterface *actions = cell->actionInterface();
    // A failed ASSERT leaves just this helper; the calling test runs on.
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace orvel::table_view_test
