#pragma once

#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace orvel {

class DocumentTable;

// The row and column actions of the A4 table whose cell is active: its size, the add-row and
// add-column buttons and a menu of the rest, enabled while no edit is under way.
class CreatorEditorTableStructureToolbar : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        // [row, column] of the current cell when the menu opens, if any.
        std::function<std::optional<std::pair<int, int>>()> position;
        std::function<void(bool above)> insertRow;
        std::function<void(bool left)> insertColumn;
        std::function<void(bool column)> remove;
    };

    explicit CreatorEditorTableStructureToolbar(QWidget *parent);

    void showFor(int rowKey, const DocumentTable &table, bool enabled, Actions actions);

private:
    void _fillMenu();

    QLabel *_size;
    QToolButton *_addRow;
    QToolButton *_addColumn;
    QToolButton *_more;
    QMenu *_menu;
    Actions _actions;
    int _rows = 0;
    int _columns = 0;
};

} // namespace orvel
