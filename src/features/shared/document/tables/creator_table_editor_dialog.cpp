/*
 * Runs a modal editor for one table on a private draft that reaches the document through the apply
 * callback when the user saves. Each cell of the draft has its own text field, kept in a map by
 * cell id and shown by the grid. An edit builds a new table from the draft, pushes the old draft
 * on the undo stack and swaps the new one in; `_refresh` then derives buttons, notices, cell
 * styles and grid from it. Where an edit changes the set of cells, `_syncControllers` has to run
 * between the swap and the refresh, because the refresh looks fields up by id.
 */
#include "features/shared/document/tables/creator_table_editor_dialog.h"

#include "editor/layout/editor_cell_text_style.h"
#include "editor/tables/editor_table_icons.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/widgets/chip_flow_layout.h"
#include "features/shared/document/creator_editor_toolbar_icons.h"
#include "features/shared/document/tables/creator_table_editor_grid.h"
#include "features/shared/recovery/recovery_dialog_frame.h"
#include "features/shared/document/tables/table_cell_format_toolbar.h"
#include "features/shared/document/tables/table_cell_text_controller.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"

#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kMaxContentWidth = 1040;
constexpr int kMaxContentHeight = 760;
constexpr int kMinContentHeight = 120;
constexpr int kCompactBelowHeight = 560;
constexpr int kEditorWindowMargin = 24;
// In compact mode the grid gets this share of the dialog height, held between the two bounds
// below: height 500 gives 240, height 300 would give 144 and is raised to 180, height 760 would
// give 365 and is cut to 340.
constexpr double kCompactGridShare = 0.48;
constexpr int kCompactGridMin = 180;
constexpr int kCompactGridMax = 340;
constexpr int kEditorIconSize = 18;
// The large body text of the cells that are no heading.
constexpr double kBodyLargeSize = 16.0;

const QString kTextRefused = u"Metin uygulanamadı. Taslak değişmedi."_s;
const QString kSaveFailed = u"Tablo uygulanamadı. Taslağınız bu pencerede korunuyor."_s;

// Formatting counts as content, so removing a row of empty but formatted cells still asks first.
bool cellHasContent(const DocumentTableCell &cell) { return !cell.text().isEmpty() || !cell.format().isEmpty(); }

QIcon tableIcon(EditorTableIcon icon)
{
    return editorTableIcon(icon, QPalette().color(QPalette::ButtonText), kEditorIconSize);
}

// Plain text format keeps Qt from reading markup into the string. The label has no parent here;
// the layout it is added to supplies one.
QLabel *wrappedLine(const QString &key, const QString &text)
{
    auto *line = new QLabel(text);
    line->setObjectName(key);
    line->setWordWrap(true);
    line->setTextFormat(Qt::PlainText);
    return line;
}

} // namespace

// The table needs at least one row with one cell, since the first cell becomes the selection. The
// order matters: `_build` creates the grid whose `park()` is the parent of the fields,
// `_syncControllers` creates the fields, and only then can `_refresh` style them and the focus go
// to one.
CreatorTableEditorDialog::CreatorTableEditorDialog(QWidget *root, DocumentTable table, CreatorTableApply onApply,
                                                   DialogPop<DocumentTable> pop)
    : QDialog(root), _draft(std::move(table)), _onApply(std::move(onApply)), _pop(std::move(pop))
{
    setObjectName(u"creator-table-editor-dialog"_s);
    setWindowTitle(u"Tabloyu düzenle"_s);
    // A 14 pixel font on the root is scale 1.0, and 21 pixels is 1.5.
    _textScale = QFontInfo(root->font()).pixelSize() / 14.0;
    const int available = std::max(kMinContentHeight, root->height() - kEditorWindowMargin);
    // Compact on a short window or with large text. A root height of 583 leaves 559 and is
    // compact, 584 leaves 560 and is not. For text, scale 1.5 gives exactly 24 and does not count
    // yet; a 22 pixel font gives about 25.1 and does.
    _compact = available < kCompactBelowHeight || kBodyLargeSize * _textScale > 24;
    const int height = std::min(available, kMaxContentHeight);
    _selectedCellId = _draft.rows().front().cells().front().id();
    _build(height);
    _syncControllers();
    // The width follows the root less its margin, but never drops below 320, even if the root is
    // narrower than that.
    resize(std::min(kMaxContentWidth, std::max(320, root->width() - kEditorWindowMargin)), height);
    _refresh();
    // Typing starts in the selected cell, not on the first tool.
    _controllers.value(*_selectedCellId)->setFocus();
}

CreatorTableEditorDialog::~CreatorTableEditorDialog()
{
    // The fields go before the grid that holds them, and tell this dialog nothing on the way.
    for (TableCellTextController *controller : std::as_const(_controllers)) {
        controller->onValueChanged = {};
        controller->onFocused = {};
        delete controller;
    }
}

// Escape and closing the window end up here as well as the cancel button. While the removal
// question is open they are ignored, so the dialog does not vanish beneath its own question.
void CreatorTableEditorDialog::reject()
{
    if (!_confirmingRemoval)
        QDialog::reject();
}

// Creates the widgets once, without reading the draft; texts, enabled states and visibility that
// depend on it are filled in by the first `_refresh`. The height is needed just for the fixed grid
// size of the compact layout.
void CreatorTableEditorDialog::_build(int height)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto *title = new QLabel(u"Tabloyu düzenle"_s);
    QFont large = title->font();
    large.setPixelSize(22);
    title->setFont(large);
    column->addWidget(title);
    column->addWidget(wrappedLine(u"creator-table-editor-explanation"_s,
                                  u"Değişiklikler Kaydet’i seçene kadar yalnızca bu pencerede tutulur."_s));
    column->addWidget(_buildStructureToolbar());

    // The two menus act on a target captured when they open, not on the selection at the time of
    // the choice. The other tools read the selected cell when they are clicked.
    _formatToolbar = new TableCellFormatToolbar({
        .toggleMark = [this](DocumentTextMark mark) { _toggleMark(_selectedCellId.value_or(QString()), mark); },
        .headingMenuOpened = [this] { _headingMenuTarget = _captureStyleTarget(false); },
        .headingChosen =
            [this](int level) {
                // `std::exchange` takes the target out before applying it, so one opening of the
                // menu yields at most one change, and the menu's closing finds nothing left to
                // reset.
                _applyMenuFormat(std::exchange(_headingMenuTarget, std::nullopt),
                                 [level](const DocumentTextFormat &format) { return format.withHeading(level); });
            },
        .headingMenuClosed = [this] { _headingMenuTarget.reset(); },
        .listMenuOpened = [this] { _listMenuTarget = _captureStyleTarget(false); },
        .listChosen =
            [this](DocumentListStyle style) {
                // Same hand-over as for headings: the stored target is emptied first, then used.
                _applyCellListStyle(std::exchange(_listMenuTarget, std::nullopt), style);
            },
        .listMenuClosed = [this] { _listMenuTarget.reset(); },
        .editInlineStyle = [this] { _editInlineStyle(_selectedCellId.value_or(QString())); },
        .editBlockStyle = [this] { _editBlockStyle(_selectedCellId.value_or(QString())); },
        .clearFormatting = [this] { _clearCellFormatting(_selectedCellId.value_or(QString())); },
    });
    column->addWidget(_formatToolbar);

    _selection = wrappedLine(u"creator-table-editor-selection"_s, {});
    column->addWidget(_selection);
    _errorLine = new QLabel;
    prepareDialogErrorLine(*_errorLine, u"creator-table-editor-error"_s, palette());
    column->addWidget(_errorLine);
    _compositionNotice = wrappedLine(u"creator-table-editor-composition-notice"_s,
                                     u"Yazı girişini tamamlayın; ardından tabloyu kaydedebilirsiniz."_s);
    column->addWidget(_compositionNotice);
    _pendingNotice = wrappedLine(u"creator-table-editor-pending-notice"_s,
                                 u"Bir hücredeki yazı uygulanamadı. Kaydetmeden önce bu hücreyi düzeltin."_s);
    column->addWidget(_pendingNotice);

    column->addWidget(recoveryDialogDivider());
    // The grid asks for fields by cell id through the callback and gets null for an id without
    // one. Choosing a row selects its first cell, while choosing a column stays in the selected
    // row.
    _grid = new CreatorTableEditorGrid(
        {
            .controllerFor = [this](const QString &cellId) { return _controllers.value(cellId); },
            .selectRow = [this](int row) { _selectCellAt(row, 0); },
            .selectColumn = [this](int columnIndex) { _selectCellAt(_selectedRowIndex(), columnIndex); },
        },
        _textScale);
    if (_compact)
        _grid->setFixedHeight(std::clamp(qRound(kCompactGridShare * height), kCompactGridMin, kCompactGridMax));
    // With stretch 1 the grid takes the spare height; in compact mode its height is fixed above,
    // so it gets no stretch.
    column->addWidget(_grid, _compact ? 0 : 1);
    column->addWidget(recoveryDialogDivider());

    _cancel = new QPushButton(u"Vazgeç"_s);
    _cancel->setObjectName(u"creator-table-editor-cancel"_s);
    styleTextDialogAction(*_cancel);
    connect(_cancel, &QPushButton::clicked, this, [this] { reject(); });
    _saveButton = new QPushButton(u"Kaydet"_s);
    _saveButton->setObjectName(u"creator-table-editor-save"_s);
    styleFilledDialogAction(*_saveButton, false);
    connect(_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    column->addLayout(dialogActionRow({_cancel, _saveButton}));

    setRecoveryDialogContent(this, content, _compact, u"creator-table-editor-surface-scroll"_s);
}

// Builds the buttons from a table that pairs each with the dialog member that will point to it and
// the method it runs. The key completes the object name: `add-row` becomes
// `creator-table-editor-add-row`.
QWidget *CreatorTableEditorDialog::_buildStructureToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"creator-table-editor-structure-toolbar"_s);
    auto *row = new ChipFlowLayout(bar, 4, 4);
    row->setContentsMargins(0, 0, 0, 0);
    using Action = void (CreatorTableEditorDialog::*)();
    const struct {
        QToolButton *CreatorTableEditorDialog::*button;
        QString key;
        QString tooltip;
        QIcon icon;
        Action action;
    } tools[] = {
        {&CreatorTableEditorDialog::_undo, u"undo"_s, u"Geri al"_s, creatorEditorToolIcon(CreatorEditorToolIcon::undo),
         &CreatorTableEditorDialog::_undoEdit},
        {&CreatorTableEditorDialog::_redo, u"redo"_s, u"Yinele"_s, creatorEditorToolIcon(CreatorEditorToolIcon::redo),
         &CreatorTableEditorDialog::_redoEdit},
        {&CreatorTableEditorDialog::_addRow, u"add-row"_s, u"Seçili satırın altına satır ekle"_s,
         tableIcon(EditorTableIcon::addRow), &CreatorTableEditorDialog::_insertRow},
        {&CreatorTableEditorDialog::_removeRowButton, u"remove-row"_s, u"Seçili satırı kaldır"_s,
         tableIcon(EditorTableIcon::removeRow), &CreatorTableEditorDialog::_removeRow},
        {&CreatorTableEditorDialog::_addColumn, u"add-column"_s, u"Seçili sütunun sağına sütun ekle"_s,
         tableIcon(EditorTableIcon::addColumn), &CreatorTableEditorDialog::_insertColumn},
        {&CreatorTableEditorDialog::_removeColumnButton, u"remove-column"_s, u"Seçili sütunu kaldır"_s,
         tableIcon(EditorTableIcon::removeColumn), &CreatorTableEditorDialog::_removeColumn},
        {&CreatorTableEditorDialog::_headerRow, u"header-row"_s, u"İlk satır başlık"_s,
         tableIcon(EditorTableIcon::boxEmpty), &CreatorTableEditorDialog::_toggleHeaderRow},
    };
    for (const auto &tool : tools) {
        QToolButton *button = tableEditorToolButton(u"creator-table-editor-"_s + tool.key, tool.tooltip, tool.icon);
        // The action is copied into the lambda because the `tools` array is gone once this method
        // returns.
        connect(button, &QToolButton::clicked, this, [this, action = tool.action] { (this->*action)(); });
        row->addWidget(button);
        // Stores the button in the member named by the table entry. `_refresh` uses these pointers
        // unchecked, so it must not run before this loop has finished.
        this->*tool.button = button;
    }
    _headerRow->setText(u"İlk satır başlık"_s);
    _headerRow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

// Brings the widgets in line with the draft, the selection, the error and the confirmation flag.
// It changes none of these, so callers can run it after an edit that succeeded, failed or did
// nothing.
void CreatorTableEditorDialog::_refresh()
{
    const bool blocked = _blocked();
    _undo->setEnabled(!blocked && !_undoStack.isEmpty());
    _redo->setEnabled(!blocked && !_redoStack.isEmpty());
    _addRow->setEnabled(!blocked);
    // A table keeps at least one row and one column, hence the minimum of two before either can be
    // removed. `_removeRow` and `_removeColumn` test the same limit again.
    _removeRowButton->setEnabled(!blocked && _draft.rows().size() >= 2);
    _addColumn->setEnabled(!blocked);
    _removeColumnButton->setEnabled(!blocked && _draft.columns().size() >= 2);
    _headerRow->setEnabled(!blocked);
    _headerRow->setChecked(_draft.headerRow());
    _headerRow->setIcon(editorTableIcon(_draft.headerRow() ? EditorTableIcon::boxTicked : EditorTableIcon::boxEmpty,
                                        _headerRow->palette().color(QPalette::ButtonText), kEditorIconSize));
    _headerRow->setProperty("ticked", _draft.headerRow());

    const int selectedRow = _selectedRowIndex();
    const int selectedColumn = _selectedColumnIndex();
    // Indexes count from 0 and the label from 1, so the first cell reads as row 1, column 1.
    _selection->setText(u"Seçili: satır %1 · sütun %2"_s.arg(selectedRow + 1).arg(selectedColumn + 1));
    _errorLine->setText(_error.value_or(QString()));
    _errorLine->setVisible(_error.has_value());
    const bool composing = _hasActiveComposition();
    _compositionNotice->setVisible(composing);
    // An active composition also counts as a pending edit, so it is excluded here; otherwise both
    // notices would show at once.
    _pendingNotice->setVisible(!composing && _hasPendingEdit());
    // Cancel depends on the confirmation alone, so the user can still leave while a composition or
    // a refused text holds up saving.
    _cancel->setEnabled(!_confirmingRemoval);
    _saveButton->setEnabled(!blocked);

    const EditorTextStyle body{.family = font().family(), .color = palette().color(QPalette::Text).rgba()};
    for (qsizetype r = 0; r < _draft.rows().size(); ++r) {
        const QList<DocumentTableCell> &cells = _draft.rows()[r].cells();
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const DocumentTableCell &cell = cells[c];
            TableCellTextController *controller = _controllers.value(cell.id());
            // A cell can lack a field if creating the fields was cut short by an exception.
            if (!controller)
                continue;
            const DocumentBlockStyle &block = cell.format().style().block();
            EditorTextStyle base = editorCellTextStyle(body, cell.format(), _draft.headerRow() && r == 0);
            // Level 0 means no heading. Such cells get the larger body size, while headings keep
            // the size that `editorCellTextStyle` chose.
            if (cell.format().headingLevel() == 0)
                base.fontSize = kBodyLargeSize;
            // The line height is handed over as its own argument below, so the base style carries
            // none.
            base.height.reset();
            controller->setPresentation(base, _textScale, block.alignment(), block.lineHeight(), block.spaceBefore(),
                                        block.spaceAfter());
            // Fields are not tied to `blocked`: the notices above ask the user to finish composing
            // or correct a cell, and that has to happen in the field itself.
            controller->setEnabled(!_confirmingRemoval);
            controller->setAccessibleName(u"Satır %1, sütun %2"_s.arg(r + 1).arg(c + 1));
        }
    }
    _grid->show({_draft, selectedRow, selectedColumn, !_confirmingRemoval});
    _refreshFormatToolbar();
}

// Returns a pointer into the draft, or null if no cell has the id. Don't keep it across
// `_setDraft`, which replaces the table it points into.
const DocumentTableCell *CreatorTableEditorDialog::_cell(const QString &cellId) const
{
    for (const DocumentTableRow &row : _draft.rows())
        for (const DocumentTableCell &cell : row.cells())
            if (cell.id() == cellId)
                return &cell;
    return nullptr;
}

// Falls back to 0 when nothing is selected or the id is not in the draft, so callers get an index
// that is valid in a table with at least one row.
int CreatorTableEditorDialog::_selectedRowIndex() const
{
    if (!_selectedCellId)
        return 0;
    const QList<DocumentTableRow> &rows = _draft.rows();
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (const DocumentTableCell &cell : rows[r].cells())
            if (cell.id() == *_selectedCellId)
                return int(r);
    return 0;
}

int CreatorTableEditorDialog::_selectedColumnIndex() const
{
    if (!_selectedCellId)
        return 0;
    const QList<DocumentTableCell> &cells = _draft.rows()[_selectedRowIndex()].cells();
    for (qsizetype c = 0; c < cells.size(); ++c)
        if (cells[c].id() == *_selectedCellId)
            return int(c);
    return 0;
}

// Searches all rows of the table it is given, where `_selectedColumnIndex` looks just in the
// draft's selected row. It also returns 0 if the id is not found.
int CreatorTableEditorDialog::_selectedColumnIndexFor(const DocumentTable &table) const
{
    if (!_selectedCellId)
        return 0;
    for (const DocumentTableRow &row : table.rows())
        for (qsizetype c = 0; c < row.cells().size(); ++c)
            if (row.cells()[c].id() == *_selectedCellId)
                return int(c);
    return 0;
}

bool CreatorTableEditorDialog::_hasActiveComposition() const
{
    return std::any_of(_controllers.cbegin(), _controllers.cend(),
                       [](const TableCellTextController *controller) { return controller->isComposing(); });
}

// True while a field and the draft disagree. If the draft refuses a text, the field still shows
// "abc" while the cell holds "ab", and this stays true until the two match again. A cell without a
// field counts as pending too.
bool CreatorTableEditorDialog::_hasPendingEdit() const
{
    if (_hasActiveComposition())
        return true;
    for (const DocumentTableRow &row : _draft.rows())
        for (const DocumentTableCell &cell : row.cells()) {
            const TableCellTextController *controller = _controllers.value(cell.id());
            if (!controller || controller->text() != cell.text())
                return true;
        }
    return false;
}

// The counter goes up with each swap and never back, so an edit followed by undo still shows as a
// change to `_removeAfterConfirmation`, though the table looks the same.
void CreatorTableEditorDialog::_setDraft(DocumentTable table)
{
    _draft = std::move(table);
    ++_draftGeneration;
}

// Matches the fields to the draft by cell id: fields of vanished cells are deleted, missing ones
// are created, and the rest stay the same widgets with text and format brought up to date.
void CreatorTableEditorDialog::_syncControllers()
{
    QSet<QString> ids;
    for (const DocumentTableRow &row : _draft.rows())
        for (const DocumentTableCell &cell : row.cells())
            ids.insert(cell.id());
    for (auto it = _controllers.begin(); it != _controllers.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        TableCellTextController *gone = it.value();
        // Deleting a field that has the focus could notify the dialog about a cell that no longer
        // exists, so the callbacks are cleared first.
        gone->onValueChanged = {};
        gone->onFocused = {};
        delete gone;
        // `erase` returns the next entry, which is why the loop header does not advance the
        // iterator itself.
        it = _controllers.erase(it);
    }
    // Setting a field's text notifies like typing would; none of it is typing.
    _syncing = true;
    try {
        for (const DocumentTableRow &row : _draft.rows()) {
            for (const DocumentTableCell &cell : row.cells()) {
                TableCellTextController *controller = _controllers.value(cell.id());
                if (!controller) {
                    controller = new TableCellTextController(cell.text(), cell.format(), _grid->park());
                    // The callbacks outlive the loop's cell reference, so they capture their own
                    // copy of the id.
                    const QString id = cell.id();
                    controller->setObjectName(u"creator-table-editor-cell-"_s + id);
                    controller->onValueChanged = [this, id, controller] { _cellChanged(id, controller); };
                    controller->onFocused = [this, id, controller] {
                        // A notification that comes when the field does not hold the focus must
                        // not move the selection.
                        if (!controller->hasFocus())
                            return;
                        _grid->reveal(controller);
                        _selectCell(id);
                    };
                    _controllers.insert(id, controller);
                } else if (controller->text() != cell.text()) {
                    // Written just when the texts differ, as after undoing "abc" to "ab". After
                    // inserting a row, the existing fields already match and are left alone.
                    controller->setText(cell.text());
                }
                controller->setFormat(cell.format());
            }
        }
    } catch (...) {
        // If the flag stayed set after an exception, `_cellChanged` would ignore all later typing.
        _syncing = false;
        throw;
    }
    _syncing = false;
}

// Carries typed text from a field into the draft. Each accepted change becomes one undo step.
void CreatorTableEditorDialog::_cellChanged(const QString &cellId, TableCellTextController *controller)
{
    // Leaves out notifications caused by `_syncControllers` writing into fields or by the grid
    // moving them around.
    if (_syncing || _grid->isRearranging())
        return;
    const DocumentTableCell *cell = _cell(cellId);
    // Text still being composed is not stored yet, but the refresh is needed so that the
    // composition notice and the save button follow it. Equal text makes no undo step.
    if (controller->isComposing() || !cell || cell->text() == controller->text()) {
        _refresh();
        return;
    }
    try {
        // If this throws, the draft is untouched and the field keeps what was typed. The two then
        // differ, which `_hasPendingEdit` reports.
        DocumentTable next = _draft.updateCell(cellId, {.text = controller->text()});
        // The new table may hold another format for the cell than before, so the field takes it
        // from there.
        for (const DocumentTableRow &row : next.rows())
            for (const DocumentTableCell &updated : row.cells())
                if (updated.id() == cellId)
                    controller->setFormat(updated.format());
        _recordUndo();
        _setDraft(std::move(next));
        _selectedCellId = cellId;
        _error.reset();
    } catch (const std::exception &) {
        _error = kTextRefused;
    }
    _refresh();
}

// A refused call leaves the old selection in place, so the focus can be in one cell while the
// tools still refer to another.
void CreatorTableEditorDialog::_selectCell(const QString &cellId)
{
    if (_blocked() || _grid->isRearranging() || !_cell(cellId))
        return;
    _selectedCellId = cellId;
    _refresh();
}

// Out-of-range indexes are ignored. This covers a column index that the chosen row does not have.
void CreatorTableEditorDialog::_selectCellAt(int rowIndex, int columnIndex)
{
    const QList<DocumentTableRow> &rows = _draft.rows();
    if (rowIndex < 0 || rowIndex >= rows.size() || columnIndex < 0 || columnIndex >= rows[rowIndex].cells().size())
        return;
    _selectCell(rows[rowIndex].cells()[columnIndex].id());
}

// Saves the current draft, so it must be called before `_setDraft`. At the limit the oldest
// snapshot is dropped, and the redo steps go because they belong to a course of edits that has
// just been left.
void CreatorTableEditorDialog::_recordUndo()
{
    _undoStack.append(_draft);
    if (_undoStack.size() > kUndoLimit)
        _undoStack.removeFirst();
    _redoStack.clear();
}

// Shared path for inserting and removing rows and columns. `cellToSelect` gets the new table,
// since the cell to select may not exist in the old one.
void CreatorTableEditorDialog::_applyStructure(const std::function<DocumentTable()> &makeTable,
                                               const std::function<QString(const DocumentTable &)> &cellToSelect,
                                               const QString &failure)
{
    try {
        DocumentTable next = makeTable();
        // Both callbacks run before any state is touched, so an exception in either leaves draft,
        // selection and undo stack as they were.
        QString selected = cellToSelect(next);
        _recordUndo();
        _setDraft(std::move(next));
        _selectedCellId = std::move(selected);
        _error.reset();
        _syncControllers();
    } catch (const std::exception &) {
        _error = failure;
    }
    _refresh();
}

// Without content to lose, the removal runs at once; otherwise it waits for the answer. Both ways
// go through the same check, and a removal that no longer fits the draft or the selection is
// dropped without a message.
void CreatorTableEditorDialog::_removeAfterConfirmation(const QString &word, bool ask, std::function<void()> remove)
{
    // The answer counts only for the draft and the selection it was asked about.
    const std::optional<QString> selected = _selectedCellId;
    const quint64 generation = _draftGeneration;
    const auto checked = [this, selected, generation, remove = std::move(remove)] {
        if (!_hasPendingEdit() && _draftGeneration == generation && _selectedCellId == selected)
            remove();
    };
    if (!ask) {
        checked();
        return;
    }
    _confirmRemoval(word, [checked](bool confirmed) {
        if (confirmed)
            checked();
    });
}

// Inserts below the selected row and selects the new cell in the same column. With row 0 selected,
// the new row gets index 1 and the old row 1 moves to 2.
void CreatorTableEditorDialog::_insertRow()
{
    if (_blocked())
        return;
    const int index = _selectedRowIndex() + 1;
    const int column = _selectedColumnIndexFor(_draft);
    // Capturing by reference works here because `_applyStructure` calls both lambdas before it
    // returns.
    _applyStructure([&] { return _draft.insertRow(index); },
                    [&](const DocumentTable &next) { return next.rows()[index].cells()[column].id(); },
                    u"Satır eklenemedi. Taslak değişmedi."_s);
}

// Mirrors `_insertRow`: the new column goes to the right of the selected one, and its cell in the
// current row is selected.
void CreatorTableEditorDialog::_insertColumn()
{
    if (_blocked())
        return;
    const int row = _selectedRowIndex();
    const int index = _selectedColumnIndex() + 1;
    _applyStructure([&] { return _draft.insertColumn(index); },
                    [&](const DocumentTable &next) { return next.rows()[row].cells()[index].id(); },
                    u"Sütun eklenemedi. Taslak değişmedi."_s);
}

void CreatorTableEditorDialog::_removeRow()
{
    if (_blocked() || _draft.rows().size() < 2)
        return;
    const int rowIndex = _selectedRowIndex();
    const int columnIndex = _selectedColumnIndex();
    // The indexes and the row id are fixed now and captured by value, since the removal may run
    // long after this method has returned.
    const DocumentTableRow row = _draft.rows()[rowIndex];
    _removeAfterConfirmation(
        u"Satır"_s, std::any_of(row.cells().cbegin(), row.cells().cend(), cellHasContent),
        [this, rowIndex, columnIndex, rowId = row.id()] {
            _applyStructure([&] { return _draft.removeRow(rowId); },
                            [&](const DocumentTable &next) {
                                // Selects the row that moved up into the gap, or the new last row.
                                // Removing index 2 of three rows gives min(2, 1) = 1; removing
                                // index 0 stays at 0.
                                const DocumentTableRow &kept =
                                    next.rows()[std::min<qsizetype>(rowIndex, next.rows().size() - 1)];
                                return kept.cells()[std::min<qsizetype>(columnIndex, kept.cells().size() - 1)].id();
                            },
                            u"Satır kaldırılamadı. Taslak değişmedi."_s);
        });
}

void CreatorTableEditorDialog::_removeColumn()
{
    if (_blocked() || _draft.columns().size() < 2)
        return;
    const int columnIndex = _selectedColumnIndex();
    const QString columnId = _draft.columns()[columnIndex];
    // One cell with text or formatting anywhere in the column is enough to ask.
    const bool content = std::any_of(_draft.rows().cbegin(), _draft.rows().cend(), [columnIndex](const DocumentTableRow &row) {
        return cellHasContent(row.cells()[columnIndex]);
    });
    _removeAfterConfirmation(u"Sütun"_s, content, [this, columnIndex, columnId] {
        // Can be read this late because the removal runs only if the selection and the draft are
        // still those it was asked about.
        const int rowIndex = _selectedRowIndex();
        _applyStructure([&] { return _draft.removeColumn(columnId); },
                        [&](const DocumentTable &next) {
                            // Removing the last of three columns gives min(2, 1) = 1, the new last
                            // column.
                            const int column = std::min<int>(columnIndex, int(next.columns().size()) - 1);
                            return next.rows()[rowIndex].cells()[column].id();
                        },
                        u"Sütun kaldırılamadı. Taslak değişmedi."_s);
    });
}

// Selection and fields are left as they are; the refresh alone restyles the first row and redraws
// the tick.
void CreatorTableEditorDialog::_toggleHeaderRow()
{
    if (_blocked())
        return;
    DocumentTable next = _draft.withHeaderRow(!_draft.headerRow());
    _recordUndo();
    _setDraft(std::move(next));
    _error.reset();
    _refresh();
}

// Sets the flag and refreshes before opening the question, so fields and buttons are disabled
// while it is open. The answer arrives through a callback.
void CreatorTableEditorDialog::_confirmRemoval(const QString &word, std::function<void(bool)> answer)
{
    _confirmingRemoval = true;
    _refresh();
    // The dialog may be gone by the time the answer arrives, so the callback checks this pointer
    // before using it.
    const QPointer<CreatorTableEditorDialog> alive(this);
    const auto build = [word](QWidget *root, DialogPop<bool> pop) {
        auto *dialog = new AlertDialog(root, word + u" içeriği silinsin mi?"_s, u"Vazgeç"_s, u"Sil"_s);
        dialog->setObjectName(u"creator-table-editor-remove-confirmation"_s);
        auto *text = wrappedLine(u"creator-table-editor-remove-text"_s,
                                 u"Seçili "_s + word.toLower() +
                                     u" içindeki metinler ve biçimler tablodan kaldırılacak. Bu işlem yalnızca "
                                     u"düzenleme taslağında yapılır."_s);
        dialog->content()->addWidget(recoveryScrollArea(text));
        dialog->cancelButton()->setObjectName(u"creator-table-editor-remove-cancel"_s);
        dialog->confirmButton()->setObjectName(u"creator-table-editor-remove-confirm"_s);
        QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
        QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
        return dialog;
    };
    const auto finished = [alive, answer = std::move(answer)](std::optional<bool> confirmed) {
        if (!alive)
            return;
        // Cleared before the answer is passed on, because the removal refreshes the dialog and
        // must find it out of the confirming state.
        alive->_confirmingRemoval = false;
        // Closing the question without an answer counts as no.
        answer(confirmed.value_or(false));
        if (alive)
            alive->_refresh();
    };
    try {
        showOrvelDialog<bool>(this, build, finished, {.barrierDismissible = false});
    } catch (...) {
        // If the question could not be opened, no answer will come to clear the flag. Left set, it
        // would keep the fields disabled and make `reject` ignore every attempt to close.
        if (alive) {
            alive->_confirmingRemoval = false;
            alive->_refresh();
        }
        throw;
    }
}

// Moves the current draft to the redo stack and restores the latest snapshot. With undo [A, B] and
// draft C, the result is undo [A], draft B, redo [C]. `_recordUndo` would be wrong here, as it
// clears the redo stack.
void CreatorTableEditorDialog::_undoEdit()
{
    if (_blocked() || _undoStack.isEmpty())
        return;
    _redoStack.append(_draft);
    _restore(_undoStack.takeLast());
}

void CreatorTableEditorDialog::_redoEdit()
{
    if (_blocked() || _redoStack.isEmpty())
        return;
    // No trimming is needed: undo and redo pass one snapshot across each time, so the two stacks
    // together keep their size.
    _undoStack.append(_draft);
    _restore(_redoStack.takeLast());
}

void CreatorTableEditorDialog::_restore(DocumentTable table)
{
    _setDraft(std::move(table));
    // The restored table may lack the selected cell. Undoing an inserted row does this, since the
    // insertion selected a cell of the new row.
    if (!_selectedCellId || !_cell(*_selectedCellId))
        _selectedCellId = _draft.rows().front().cells().front().id();
    _syncControllers();
    _refresh();
}

// A refusal or an exception leaves the dialog open with the draft intact and shows an error.
// Closing happens only after the callback has returned no refusal.
void CreatorTableEditorDialog::_save()
{
    if (_blocked())
        return;
    try {
        // Refuses a table over the storage budget before the document sees it.
        (void)_draft.toDatabaseValue();
        if (const std::optional<QString> refusal = _onApply(_draft)) {
            _error = *refusal;
            _refresh();
            return;
        }
    } catch (const std::exception &) {
        _error = kSaveFailed;
        _refresh();
        return;
    }
    // Outside the `try`, so that a failure while closing is not reported as a failed save after
    // the table has been applied.
    _pop(_draft);
}

QDialog *showCreatorTableEditorDialog(QWidget *context, DocumentTable table, CreatorTableApply onApply,
                                      std::function<void(std::optional<DocumentTable>)> onResult)
{
    // The builder moves the table and the callback out of its captures, hence `mutable`; it can
    // build one dialog only.
    return showOrvelDialog<DocumentTable>(
        context,
        [table = std::move(table), onApply = std::move(onApply)](QWidget *root, DialogPop<DocumentTable> pop) mutable
        -> QDialog * { return new CreatorTableEditorDialog(root, std::move(table), std::move(onApply), std::move(pop)); },
        std::move(onResult));
}

} // namespace orvel
