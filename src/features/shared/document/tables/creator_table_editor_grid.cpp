/*
 * Lays a draft table out as a strip of column buttons above lazily built rows, and moves the
 * callers' text fields in and out of the cell frames. show() stores the state first, because
 * building and marking both read it, then rebuilds if the table's identities differ from those
 * last shown, and marks the selection last. A row that is built later marks itself and joins the
 * focus chain at that moment. Fields are reached through the controllerFor callback and must leave
 * a frame before it is deleted, since a Qt parent deletes its children.
 */
#include "features/shared/document/tables/creator_table_editor_grid.h"

#include "features/shared/widgets/lazy_widget_list.h"
#include "features/shared/document/tables/table_cell_text_controller.h"
#include "ui/theme/orvel_theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// The corner label and the row buttons share the first width, the column buttons and the cell
// frames the second. That alone keeps headers above their cells, as the two are laid out
// separately.
constexpr int kRowNumberWidth = 64;
constexpr int kColumnWidth = 224;
constexpr int kRowNumberHeight = 36;

QColor selectionTint(const QPalette &palette)
{
    return mixColors(OrvelTheme::of(palette).colors().surface, OrvelTheme::primary(), 0.16);
}

// A framed button of the grid's edges: a column's header or a row's number.
QPushButton *edgeButton(const QString &text, const QString &key, const QString &accessibleName, Qt::Alignment align)
{
    auto *button = new QPushButton(text);
    button->setObjectName(key);
    button->setAccessibleName(accessibleName);
    // The keyboard moves through the cells, whose focus selects their row and column as these
    // buttons do; stopping on them between two cells lost the next typed word.
    button->setFocusPolicy(Qt::NoFocus);
    // Kept on the button because its style sheet is written later, in markEdgeButton, which has no
    // other way to know the alignment.
    button->setProperty("edgeAlign", int(align));
    return button;
}

// Enables the button and restyles it when its selected state changed. The state last drawn is kept
// in the "edgeSelected" property, so marking the whole grid after each change does not set a style
// sheet on every button.
void markEdgeButton(QWidget *button, bool selected, bool enabled)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    const QVariant marked = button->property("edgeSelected");
    // A new button has no such property yet, so it passes this test and gets its first style even
    // when it is not selected.
    if (marked.isValid() && marked.toBool() == selected)
        return;
    button->setProperty("edgeSelected", selected);
    const OrvelTheme &theme = OrvelTheme::of(button->palette());
    const QColor background = selected ? selectionTint(button->palette()) : theme.colors().background;
    const bool left = (button->property("edgeAlign").toInt() & Qt::AlignLeft) != 0;
    button->setStyleSheet(u"QPushButton { background-color: %1; border: 1px solid %2; border-radius: 0px; "
                          u"text-align: %3; padding: 6px 10px; }"_s
                              .arg(background.name(), theme.colors().outline.name(), left ? u"left"_s : u"center"_s));
}

} // namespace

// One cell in the grid: the quote bar and list marker of its block before its text field,
// highlighted while it is the selected cell.
class TableCellFrame : public QWidget {
public:
    // Builds the frame without its text field, which adopt() adds. The quote bar and marker exist
    // from the start and are only shown or hidden later, so a change of block style needs no new
    // layout.
    explicit TableCellFrame(const QString &cellId) : _cellId(cellId)
    {
        setFixedWidth(kColumnWidth);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6, 4, 6, 4);
        row->setSpacing(4);
        _quote = new QWidget;
        _quote->setObjectName(u"creator-table-editor-quote-"_s + cellId);
        _quote->setFixedWidth(3);
        // The bar has no content of its own: its colour is the palette's Window role, painted only
        // with this set.
        _quote->setAutoFillBackground(true);
        row->addWidget(_quote);
        _marker = new QLabel;
        _marker->setObjectName(u"creator-table-editor-list-marker-"_s + cellId);
        _marker->setAlignment(Qt::AlignTop | Qt::AlignRight);
        _marker->setContentsMargins(0, 4, 0, 0);
        row->addWidget(_marker, 0, Qt::AlignTop);
        _layout = row;
    }

    // Takes the field over from its former parent: adding it to the layout makes this frame its
    // parent. A change of parent hides a widget, hence the explicit show(). A cell without a field
    // keeps an empty frame.
    void adopt(TableCellTextController *controller)
    {
        if (!controller)
            return;
        _layout->addWidget(controller, 1);
        controller->show();
    }

    // Brings the frame in line with the cell's block style and the selection. It runs on every
    // marking, so a quote or list change shows without a rebuild; the marker is fixed text, "1."
    // for a numbered block and a bullet otherwise.
    void present(const DocumentTableCell &cell, bool selected)
    {
        const DocumentBlockStyle &block = cell.format().style().block();
        _quote->setVisible(block.quote());
        QPalette bar = _quote->palette();
        bar.setColor(QPalette::Window, OrvelTheme::of(palette()).colors().mutedText);
        _quote->setPalette(bar);
        _marker->setVisible(block.list() != DocumentListStyle::none);
        _marker->setText(block.list() == DocumentListStyle::numbered ? u"1."_s : u"•"_s);
        if (selected != _selected) {
            _selected = selected;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const OrvelTheme &theme = OrvelTheme::of(palette());
        painter.fillRect(rect(), _selected ? selectionTint(palette()) : theme.colors().surface);
        painter.setPen(QPen(_selected ? OrvelTheme::primary() : theme.colors().outline, _selected ? 2 : 1));
        // Half a pixel inwards, so that the one-pixel outline covers whole pixels inside the
        // widget.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QString _cellId;
    QHBoxLayout *_layout;
    QWidget *_quote;
    QLabel *_marker;
    bool _selected = false;
};

// The park is a hidden child of the grid, so fields waiting there stay alive but unseen. This area
// scrolls sideways only: its content is as tall as the viewport and the row list inside scrolls
// vertically, which keeps the header strip in place.
CreatorTableEditorGrid::CreatorTableEditorGrid(Actions actions, double textScale, QWidget *parent)
    : QScrollArea(parent), _actions(std::move(actions)), _textScale(textScale), _content(new QWidget),
      _park(new QWidget(this))
{
    setObjectName(u"creator-table-editor-horizontal-scroll"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _park->hide();
    auto *column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setWidget(_content);
}

CreatorTableEditorGrid::~CreatorTableEditorGrid() = default;

// Takes the name of QWidget::show(), which is therefore hidden for calls through this type.
void CreatorTableEditorGrid::show(const CreatorTableEditorGridState &state)
{
    _state = state;
    // A change of selection or formatting leaves the identities alone, so the fields stay where
    // they are and keep focus and caret.
    if (state.table.identities() != _shownIdentities)
        _rebuild();
    _mark();
}

// Moves the fields out of all frames that still exist. It has to run before frames are deleted, or
// the fields would be deleted with them.
void CreatorTableEditorGrid::releaseControllers()
{
    for (const QPointer<TableCellFrame> &frame : std::as_const(_frames)) {
        if (!frame)
            continue;
        for (auto *controller : frame->findChildren<TableCellTextController *>(Qt::FindDirectChildrenOnly))
            controller->setParent(_park);
    }
}

// Each scroll area handles one direction, with a margin of 8 pixels in its own and 0 in the other.
// A field still in the hidden park has no place to scroll to and is skipped.
void CreatorTableEditorGrid::reveal(QWidget *field)
{
    if (!field->isVisibleTo(this))
        return;
    ensureWidgetVisible(field, 8, 0);
    if (_rows)
        _rows->ensureWidgetVisible(field, 0, 8);
}

// The content is not resized by the scroll area, so its height is set here; this also covers the
// horizontal scroll bar appearing and taking height from the viewport.
void CreatorTableEditorGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    _content->setFixedHeight(viewport()->height());
}

// Treats the cells as one sequence, row * columns + column. With 3 columns, Tab from row 1, column
// 2 goes from 5 to 6, which is row 2, column 0; Shift+Tab from 3 goes to 2, row 0, column 2. A
// target below 0 or past the last cell leaves the grid.
bool CreatorTableEditorGrid::focusNextPrevChild(bool next)
{
    auto *from = dynamic_cast<TableCellTextController *>(QApplication::focusWidget());
    if (!_state || !_rows || !from || !isAncestorOf(from))
        return QScrollArea::focusNextPrevChild(next);
    const QList<DocumentTableRow> &rows = _state->table.rows();
    const int columns = int(_state->table.columns().size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (_controllerAt(r, c) != from)
                continue;
            const int target = r * columns + c + (next ? 1 : -1);
            if (target < 0 || target >= rows.size() * columns)
                return _leave(next);
            // The target row may not be built, and its field would then still be hidden in the
            // park, so the row is built before the field gets focus.
            _rows->buildThrough(target / columns);
            TableCellTextController *to = _controllerAt(target / columns, target % columns);
            if (!to)
                return false;
            to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QScrollArea::focusNextPrevChild(next);
}

void CreatorTableEditorGrid::focusInEvent(QFocusEvent *event)
{
    QScrollArea::focusInEvent(event);
    // Only forward Tab is passed on. Shift+Tab arriving here stays on the grid, so the next one
    // can move on to what precedes it.
    if (event->reason() == Qt::TabFocusReason && _state)
        if (TableCellTextController *first = _controllerAt(0, 0))
            first->setFocus(Qt::TabFocusReason);
}

// Looks the field up by cell id, so it also finds fields of rows not built yet. The state must be
// set and both indexes must lie inside its table; the result can be null.
TableCellTextController *CreatorTableEditorGrid::_controllerAt(int row, int column) const
{
    return _actions.controllerFor(_state->table.rows()[row].cells()[column].id());
}

void CreatorTableEditorGrid::_chainRow(int index)
{
    // Rows are built away from the dialog and join its focus chain at the end, behind its
    // buttons: each row's cells go right after the row before it (the first row's after the
    // grid), so that the chain leaves the last cell for what follows the grid.
    QWidget *previous = this;
    // With 3 columns, row 1 starts behind cell (0, 2) and continues (1, 0), (1, 1), (1, 2). The
    // row before must therefore be chained first.
    if (index > 0)
        previous = _controllerAt(index - 1, int(_state->table.columns().size()) - 1);
    for (int c = 0; c < _state->table.columns().size(); ++c) {
        TableCellTextController *controller = _controllerAt(index, c);
        if (!previous || !controller)
            return;
        QWidget::setTabOrder(previous, controller);
        previous = controller;
    }
}

// Walks the focus chain from the grid itself, past its own descendants and widgets that cannot
// take Tab focus, to the first that can. Coming back round to the grid ends the search with false.
bool CreatorTableEditorGrid::_leave(bool next)
{
    // The grid keeps its place in the dialog's focus chain; the rows built later do not.
    for (QWidget *w = next ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible())
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

// Replaces header and rows for a new set of identities. The fields survive: they go to the park,
// and _buildRow fetches them again.
void CreatorTableEditorGrid::_rebuild()
{
    const DocumentTable &table = _state->table;
    _shownIdentities = table.identities();
    // Asked before the fields move, because a change of parent takes the focus away.
    const bool cellFocused = dynamic_cast<TableCellTextController *>(QApplication::focusWidget()) != nullptr;
    // Stays set until the method returns, so it also covers giving the focus back at the end.
    const QScopedValueRollback rearranging(_rearranging, true);
    releaseControllers();
    _frames.clear();
    _columnHeaders.clear();
    _rowNumbers.clear();
    delete _header;
    delete _rows;

    const double scaledBody = 16 * _textScale;
    _header = new QWidget;
    // At text scale 1 the text needs 1.5 * 16 + 12 = 36, so the minimum of 42 applies; at scale 2
    // the strip grows to 60.
    _header->setFixedHeight(qCeil(std::max(42.0, 1.5 * scaledBody + 12)));
    auto *strip = new QHBoxLayout(_header);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    auto *corner = new QLabel(u"Satır"_s);
    corner->setFixedWidth(kRowNumberWidth);
    corner->setAlignment(Qt::AlignCenter);
    strip->addWidget(corner);
    for (qsizetype c = 0; c < table.columns().size(); ++c) {
        const QString number = QString::number(c + 1);
        QPushButton *header = edgeButton(u"Sütun "_s + number, u"creator-table-editor-column-"_s + table.columns()[c],
                                         u"Sütun "_s + number + u" seç"_s, Qt::AlignLeft);
        header->setFixedSize(kColumnWidth, _header->height());
        connect(header, &QPushButton::clicked, this, [this, c] { _actions.selectColumn(int(c)); });
        strip->addWidget(header);
        _columnHeaders.append(header);
    }
    strip->addStretch(1);

    // Sized before the list exists, because _buildRow writes its button into this list by index.
    // Entries stay null until their row is built, which is how _mark tells the rows apart.
    _rowNumbers.resize(table.rows().size());
    _rows = new LazyWidgetList(int(table.rows().size()), [this](int index) { return _buildRow(index); });
    _rows->setObjectName(u"creator-table-editor-rows"_s);
    auto *column = static_cast<QVBoxLayout *>(_content->layout());
    column->addWidget(_header);
    column->addWidget(_rows, 1);
    // Rows the list has already built are chained here in order; the callback set next takes care
    // of the later ones.
    for (int built = 0; built < _rows->builtCount(); ++built)
        _chainRow(built);
    _rows->setOnBuilt([this](int index) { _chainRow(index); });
    // Three columns give 64 + 3 * 224 = 736 pixels; a narrower viewport gets the horizontal scroll
    // bar.
    _content->setFixedWidth(kRowNumberWidth + kColumnWidth * int(table.columns().size()));
    _content->setFixedHeight(viewport()->height());
    // The field that had the keyboard lost it on the move; the selected cell takes it back.
    if (cellFocused) {
        const DocumentTableRow &row = table.rows()[_state->selectedRow];
        if (TableCellTextController *controller = _actions.controllerFor(row.cells()[_state->selectedColumn].id()))
            controller->setFocus();
    }
}

// Called by the lazy list when it needs a row, possibly long after _rebuild, so it reads the
// current state. It pulls the row's fields out of the park and registers the button and frames
// under which _markRow finds them.
QWidget *CreatorTableEditorGrid::_buildRow(int index)
{
    const DocumentTableRow &row = _state->table.rows()[index];
    auto *line = new QWidget;
    line->setObjectName(u"creator-table-editor-grid-row-"_s + row.id());
    auto *cells = new QHBoxLayout(line);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    const QString number = QString::number(index + 1);
    QPushButton *button = edgeButton(number, u"creator-table-editor-row-"_s + row.id(), u"Satır "_s + number + u" seç"_s,
                                     Qt::AlignHCenter);
    button->setFixedSize(kRowNumberWidth, kRowNumberHeight);
    connect(button, &QPushButton::clicked, this, [this, index] { _actions.selectRow(index); });
    auto *numberColumn = new QVBoxLayout;
    numberColumn->addWidget(button);
    numberColumn->addStretch(1);
    cells->addLayout(numberColumn);
    _rowNumbers[index] = button;
    for (const DocumentTableCell &cell : row.cells()) {
        auto *frame = new TableCellFrame(cell.id());
        frame->adopt(_actions.controllerFor(cell.id()));
        cells->addWidget(frame);
        _frames.insert(cell.id(), frame);
    }
    cells->addStretch(1);
    // _mark passed over this row while it had no button, so it gets its selection, enabled state
    // and block styles now.
    _markRow(index);
    return line;
}

void CreatorTableEditorGrid::_mark()
{
    for (qsizetype c = 0; c < _columnHeaders.size(); ++c)
        markEdgeButton(_columnHeaders[c], c == _state->selectedColumn, _state->editable);
    for (qsizetype r = 0; r < _rowNumbers.size(); ++r)
        if (_rowNumbers[r])
            _markRow(int(r));
}

// Needs a built row. Every cell is presented, not only the selected one, so the former selection
// loses its highlight in the same pass.
void CreatorTableEditorGrid::_markRow(int index)
{
    markEdgeButton(_rowNumbers[index], index == _state->selectedRow, _state->editable);
    const QList<DocumentTableCell> &cells = _state->table.rows()[index].cells();
    for (qsizetype c = 0; c < cells.size(); ++c)
        if (TableCellFrame *frame = _frames.value(cells[c].id()))
            frame->present(cells[c], index == _state->selectedRow && c == _state->selectedColumn);
}

} // namespace orvel
