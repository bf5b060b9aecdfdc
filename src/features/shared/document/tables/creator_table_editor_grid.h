#pragma once

#include "domain/document/document_table.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <functional>

namespace orvel {

class LazyWidgetList;
class TableCellFrame;
class TableCellTextController;

// Where the table editor's grid stands: the draft, the selected cell's row and column and
// whether the cells take input.
struct CreatorTableEditorGridState {
    DocumentTable table;
    int selectedRow = 0;
    int selectedColumn = 0;
    bool editable = true;
};

// The table editor's grid ("creator-table-editor-horizontal-scroll"): a header strip of
// column buttons over a lazily built list of rows ("creator-table-editor-rows"), each a row
// number button and one editor per cell, 64 px for the numbers and 224 px per column,
// scrolling sideways when the dialog is narrower. The cells' text controllers belong to the
// dialog; the grid only places them, and parks those of rows it has not built.
class CreatorTableEditorGrid : public QScrollArea {
public:
    struct Actions {
        std::function<TableCellTextController *(const QString &cellId)> controllerFor;
        std::function<void(int rowIndex)> selectRow;
        std::function<void(int columnIndex)> selectColumn;
    };

    CreatorTableEditorGrid(Actions actions, double textScale, QWidget *parent = nullptr);
    ~CreatorTableEditorGrid() override;

    // Shows `state`; the rows are built anew only when the rows, columns or cells changed.
    void show(const CreatorTableEditorGridState &state);
    // Scrolls the field into view, sideways in the grid and down the rows.
    void reveal(QWidget *field);
    // Hands every controller back to the park, before the dialog deletes controllers or the grid.
    void releaseControllers();
    // Where the controllers of cells without a built row wait, hidden.
    QWidget *park() const { return _park; }
    // True while the rows are being built anew: the focus moving between fields then is no
    // choice of the user's.
    bool isRearranging() const { return _rearranging; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tab walks the cells row by row, into rows not built yet; past the last cell (or before
    // the first) it leaves the grid for what follows (or precedes) it in the dialog.
    bool focusNextPrevChild(bool next) override;
    // Tab coming to the grid from before it goes on into the first cell.
    void focusInEvent(QFocusEvent *event) override;

private:
    bool _leave(bool next);
    void _chainRow(int index);
    TableCellTextController *_controllerAt(int row, int column) const;
    void _rebuild();
    QWidget *_buildRow(int index);
    void _mark();
    void _markRow(int index);

    Actions _actions;
    double _textScale;
    std::optional<CreatorTableEditorGridState> _state;
    QStringList _shownIdentities;
    QWidget *_content;
    QWidget *_header = nullptr;
    QWidget *_park;
    bool _rearranging = false;
    LazyWidgetList *_rows = nullptr;
    QList<QPointer<QWidget>> _columnHeaders;
    QList<QPointer<QWidget>> _rowNumbers;
    QHash<QString, QPointer<TableCellFrame>> _frames;
};

} // namespace orvel
