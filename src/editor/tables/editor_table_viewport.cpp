/*
 * Builds, lays out and paints the panel of one table block: a header strip of labels and buttons
 * above a scrolling grid. The constructor makes both once, takes up a draft kept from an earlier
 * viewport and calls _rebuild, which brings header, cell editor and grid into line with the
 * present state. What is shown comes from displayTable, where a refused candidate goes before the
 * latest table. Menu items run only against a snapshot taken when their menu opened. Work that has
 * to wait for the current event to end goes through _afterFrame.
 */
#include "editor/tables/editor_table_viewport.h"

#include "editor/cells/editor_cell_editable.h"
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_cell_text_style.h"
#include "editor/tables/editor_table_grid.h"
#include "editor/tables/editor_table_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using EditorTableViewportMetrics = EditorTableViewportMetrics;

constexpr int kTableIconSize = 17;
constexpr int kErrorIconSize = 18;
constexpr int kCompactButtonIconSize = 18;
constexpr int kButtonIconSize = 16;
constexpr int kHeaderButtonSize = 32;
constexpr int kPanelCornerRadius = 6;
// The header is compact below this width or when 12 px text grows past 20 px.
constexpr int kCompactHeaderWidth = 480;

// Puts the row key at the end of an object name so that the panels of several tables can be told
// apart: creator-table- with key 7 gives creator-table-7.
QString rowKeyed(const char16_t *prefix, int rowKey) { return QString::fromUtf16(prefix) + QString::number(rowKey); }

// Hides the small arrow Qt draws on a tool button that has a menu, so that the icon stands alone.
QString menuButtonStyle() { return u"QToolButton::menu-indicator { image: none; }"_s; }

// Setting a style sheet re-polishes the widget even when the text is the same, and the header
// is refreshed on every keystroke of the document.
void setStyleSheetOnce(QWidget &widget, const QString &styleSheet)
{
    if (widget.styleSheet() != styleSheet)
        widget.setStyleSheet(styleSheet);
}

// An action button of the header: icon only and 32 x 32 when compact, else icon and label.
void styleActionButton(QToolButton &button, const QString &tooltip, const QString &label, bool compact,
                       EditorTableIcon icon, const QColor &color)
{
    button.setToolTip(tooltip);
    button.setText(compact ? QString() : label);
    button.setAccessibleName(tooltip);
    button.setAutoRaise(true);
    const int iconSize = compact ? kCompactButtonIconSize : kButtonIconSize;
    button.setIcon(editorTableIcon(icon, color, iconSize));
    button.setIconSize(QSize(iconSize, iconSize));
    button.setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (compact) {
        button.setFixedSize(kHeaderButtonSize, kHeaderButtonSize);
    } else {
        button.setMinimumSize(0, kHeaderButtonSize);
        // setFixedSize in the other branch also sets the maximum, so it has to be lifted here;
        // otherwise a button that was compact once would stay 32 px wide.
        button.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setStyleSheetOnce(button, u"QToolButton { padding-left: 6px; padding-right: 6px; }"_s);
    }
}

} // namespace

// Header and grid are made first because the later steps use them without a null check. The draft
// is restored before _rebuild so that the first build already shows its candidate table and opens
// its cell editor.
EditorTableViewport::EditorTableViewport(EditorTableViewportConfiguration configuration, QWidget *parent)
    : QFrame(parent), _configuration(std::move(configuration)), _freeze(*_configuration.controller)
{
    setObjectName(rowKeyed(u"creator-table-", _configuration.rowKey));
    _latestTable = _configuration.table;
    _buildHeader();
    _grid = new EditorTableGrid(*this);
    _grid->setObjectName(u"creator-table-horizontal-"_s + _configuration.table->id());
    _restoreRetainedDraft();

    const int rows = static_cast<int>(_configuration.table->rows().size());
    // The remembered index may lie beyond the rows the table has now: with 3 rows an index of 5
    // becomes 2. The table needs at least one row, since that row is read below.
    _anchorRowIndex = std::clamp(_configuration.initialAnchorRowIndex, 0, rows - 1);
    const std::optional<int> matchRow = _activeCellRowIndex();
    const int generation = _configuration.matchRevealGeneration;
    // A match moves the anchor once per generation. Generation 0 and a generation already handled
    // leave the remembered anchor as it is, so a rebuilt panel does not jump back to an old match.
    if (matchRow && generation != 0 && generation != _configuration.handledMatchRevealGeneration)
        _anchorRowIndex = *matchRow;
    _anchorRowId = _configuration.table->rows()[_anchorRowIndex].id();
    _rebuild();
    resize(sizeHint());
    // Qt holds back the resize event of a hidden widget until it is shown, so the children are
    // laid out by hand and the offsets below meet a grid that has its geometry.
    _layOutChildren();
    // A negative horizontal offset becomes 0, and an infinite or NaN vertical one starts at 0 too.
    _grid->jumpHorizontal(std::max(0.0, _configuration.initialHorizontalOffset));
    _grid->jumpVertical(std::isfinite(_configuration.initialVerticalOffset) ? _configuration.initialVerticalOffset : 0);
    _afterFrame([this] { _revealActiveMatch(); });
}

// The text is retained first, while the notifier still holds the composition that
// _disposeCellEditor drops. Setting _disposed in between turns _rebuild and queued _afterFrame
// work into no-ops. Publishing uses the controller and the draft store, so both must still be
// alive here.
EditorTableViewport::~EditorTableViewport()
{
    _retainUnacceptedText();
    _disposed = true;
    _disposeCellEditor();
}

// The user goes on seeing the refused text while a candidate exists. The result refers to a
// member, so do not keep the reference over a call that replaces or clears that handle.
const EditorTableHandle &EditorTableViewport::_displayTableHandle() const
{
    return _pendingCandidateTable ? _pendingCandidateTable : _latestTable;
}

const DocumentTable &EditorTableViewport::displayTable() const { return *_displayTableHandle(); }

EditorCellEditable *EditorTableViewport::cellEditor() const { return _cellEditor; }

EditorTableColors EditorTableViewport::colors() const
{
    return _configuration.colors.value_or(EditorTableColors::fromPalette(palette()));
}

// Either cause is enough: the panel's own freeze during an editor transition, or a suspension of
// the document controller.
bool EditorTableViewport::_inputSuspended() const
{
    return _freeze.isFrozen() || _configuration.controller->inputSuspended();
}

bool EditorTableViewport::_editable() const
{
    return static_cast<bool>(_configuration.onTableChanged) && !_inputSuspended();
}

bool EditorTableViewport::_hasActiveComposition() const
{
    return _cellController && _cellController->value().isComposing();
}

bool EditorTableViewport::isComposing() const { return _hasActiveComposition(); }

// A store made for another controller counts as no store, so that drafts of one document do not
// land among those of another.
EditorPendingTableDraftStore *EditorTableViewport::_ownedDraftStore() const
{
    EditorPendingTableDraftStore *store = _configuration.pendingTableDrafts;
    return store && store->controller() == _configuration.controller ? store : nullptr;
}

// Searches by key on each call and returns a copy, so the answer follows the controller's present
// rows. An empty result means that the block is gone.
std::optional<EditorRow> EditorTableViewport::_currentRow() const
{
    for (const EditorRow &row : _configuration.controller->rows()) {
        if (row.key() == _configuration.rowKey)
            return row;
    }
    return std::nullopt;
}

// The zero timer runs the work from the event loop, after the current handler has returned. As the
// panel is the timer's context, Qt drops the call if the panel is destroyed first.
void EditorTableViewport::_afterFrame(std::function<void()> work)
{
    QTimer::singleShot(0, this, [this, work = std::move(work)] {
        if (!_disposed)
            work();
    });
}

// --- Build -------------------------------------------------------------------------------

double EditorTableViewport::_headerHeight() const
{
    return EditorTableViewportMetrics::headerHeightFor(_configuration.textScale);
}

bool EditorTableViewport::_compactHeader() const
{
    // At a text scale of 1.7 the second test gives 20.4 and the header is compact at any width; at
    // 1.6 it gives 19.2 and the width decides.
    return _header->width() < kCompactHeaderWidth || 12 * _configuration.textScale > 20;
}

QSize EditorTableViewport::sizeHint() const
{
    // Three columns of 224 px ask for a width of 672 px. The height is the one the editor reserved
    // and does not follow the number of rows.
    const int columns = static_cast<int>(_latestTable->columns().size());
    return QSize(static_cast<int>(std::ceil(columns * EditorTableViewportMetrics::columnWidth)),
                 static_cast<int>(std::ceil(_configuration.height)));
}

void EditorTableViewport::_layOutChildren()
{
    // The header is rounded up and the grid down, so that for a whole reserved height the two add
    // up to it: 300 with a header of 40.5 gives 41 and 259.
    const int header = static_cast<int>(std::ceil(_headerHeight()));
    const int grid = std::max(0, static_cast<int>(std::floor(_configuration.height - _headerHeight())));
    // The grid draws the frame's sides along its own height; its last row closes the bottom.
    _header->setGeometry(1, 0, std::max(0, width() - 2), header);
    _grid->setGeometry(0, header, width(), grid);
    // Comes last because the choice of the compact form reads the header width set above.
    _updateHeader();
}

void EditorTableViewport::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The panel clips its header and grid to its rounded frame.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kPanelCornerRadius, kPanelCornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    _layOutChildren();
}

void EditorTableViewport::paintEvent(QPaintEvent *)
{
    const EditorTableColors c = colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.outlineVariant, 1));
    painter.setBrush(c.surfaceContainerLow);
    // The half-pixel inset centres the 1 px pen on the outermost pixels; without it the line would
    // be spread over two pixels, one of them outside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelCornerRadius, kPanelCornerRadius);
}

void EditorTableViewport::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // Configured colours do not depend on the palette, so only a panel that takes its colours from
    // there has to be rebuilt.
    if (event->type() == QEvent::PaletteChange && !_configuration.colors)
        _rebuild();
}

// Called once, from the constructor. It makes the lasting widgets and connections; whatever
// depends on the table, the selection or an error is filled in by _updateHeader.
void EditorTableViewport::_buildHeader()
{
    _header = new QWidget(this);
    auto *layout = new QHBoxLayout(_header);
    layout->setContentsMargins(10, 0, 4, 0);
    layout->setSpacing(0);
    _tableIcon = new QLabel(_header);
    layout->addWidget(_tableIcon);
    layout->addSpacing(7);
    _sizeLabel = new QLabel(_header);
    _sizeLabel->setObjectName(rowKeyed(u"creator-table-size-", _configuration.rowKey));
    // Ignored lets the label become narrower than its text, so a narrow panel cuts the size text
    // before it squeezes the buttons.
    _sizeLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(_sizeLabel, 1);
    _errorSign = new QLabel(_header);
    _errorSign->setObjectName(u"creator-table-edit-error"_s);
    _errorSign->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(_errorSign);

    _pendingMenuButton = new QToolButton(_header);
    _pendingMenuButton->setObjectName(rowKeyed(u"creator-table-pending-", _configuration.rowKey));
    _pendingMenu = new QMenu(_pendingMenuButton);
    // Each value is the action's object name and also the command that _runMenuAction compares, so
    // the strings in both places must stay the same.
    for (const auto &[value, text] : {std::pair{u"copy"_s, u"Bekleyen hücreyi kopyala"_s},
                                      std::pair{u"retry"_s, u"Hücre değişikliğini yeniden dene"_s},
                                      std::pair{u"discard"_s, u"Hücre değişikliğinden vazgeç"_s}}) {
        QAction *action = _pendingMenu->addAction(text);
        action->setObjectName(value);
        connect(action, &QAction::triggered, this, [this, value] { _runMenuAction(value); });
    }
    _pendingMenuButton->setMenu(_pendingMenu);
    _pendingMenuButton->setPopupMode(QToolButton::InstantPopup);
    _pendingMenuButton->setToolTip(u"Bekleyen hücre değişikliği"_s);
    _pendingMenuButton->setAccessibleName(u"Bekleyen hücre değişikliği"_s);
    _pendingMenuButton->setAutoRaise(true);
    _pendingMenuButton->setStyleSheet(menuButtonStyle());
    layout->addWidget(_pendingMenuButton);

    _addRowButton = new QToolButton(_header);
    _addRowButton->setObjectName(rowKeyed(u"creator-table-add-row-", _configuration.rowKey));
    connect(_addRowButton, &QToolButton::clicked, this, [this] { _insertRow(); });
    layout->addWidget(_addRowButton);
    _addColumnButton = new QToolButton(_header);
    _addColumnButton->setObjectName(rowKeyed(u"creator-table-add-column-", _configuration.rowKey));
    connect(_addColumnButton, &QToolButton::clicked, this, [this] { _insertColumn(); });
    layout->addWidget(_addColumnButton);

    _tableMenuButton = new QToolButton(_header);
    _tableMenuButton->setObjectName(rowKeyed(u"creator-table-edit-", _configuration.rowKey));
    _tableMenu = new QMenu(_tableMenuButton);
    connect(_tableMenuButton, &QToolButton::clicked, this, [this] {
        // Read-only: the button opens the table options instead of the menu.
        if (!_configuration.onTableChanged && _configuration.onOpenTableEditor && !_inputSuspended())
            _configuration.onOpenTableEditor();
    });
    layout->addWidget(_tableMenuButton);

    // The snapshot lets _runMenuAction drop an item if the document changed while the menu was
    // open. The table menu is also refilled at each opening, since its enabled items depend on the
    // selection at that moment.
    for (QMenu *menu : {_pendingMenu, _tableMenu}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            _captureMenuSnapshot();
            if (menu == _tableMenu)
                _fillTableMenu();
        });
        // A chosen item runs after the menu hides; the snapshot is dropped after that.
        connect(menu, &QMenu::aboutToHide, this, [this] { _afterFrame([this] { _menuSnapshot.reset(); }); });
    }
}

QString EditorTableViewport::_errorText() const
{
    // A failed cell id selects the wording for a cell, otherwise the one for the table is used. An
    // empty reason adds nothing to it.
    QString text = _failedCellId ? u"Hücre değişikliği uygulanamadı."_s : u"Tablo değişikliği uygulanamadı."_s;
    if (_refusal && !_refusal->isEmpty())
        text += u' ' + *_refusal;
    return text;
}

QString EditorTableViewport::_rowInsertLabel() const
{
    const std::optional<std::pair<int, int>> position =
        _selectedCellId ? editorTableCellPosition(displayTable(), *_selectedCellId) : std::nullopt;
    // Positions count from 0 and labels from 1: a selected cell at row index 2 gives a label
    // naming row 3, and _insertRow puts the new row right after it. Without a position the row
    // goes to the end and the label names no row.
    return position ? u"Satır ekle, %1. satırdan sonra"_s.arg(position->first + 1) : u"Satır ekle"_s;
}

QString EditorTableViewport::_columnInsertLabel() const
{
    const std::optional<std::pair<int, int>> position =
        _selectedCellId ? editorTableCellPosition(displayTable(), *_selectedCellId) : std::nullopt;
    return position ? u"Sütun ekle, %1. sütundan sonra"_s.arg(position->second + 1) : u"Sütun ekle"_s;
}

// Derives the header from the present state, so a change of selection, draft, error or composition
// shows only after a call, directly or through _rebuild.
void EditorTableViewport::_updateHeader()
{
    const EditorTableColors c = colors();
    const DocumentTable &table = displayTable();
    const bool compact = _compactHeader();
    const QColor label = c.onSurfaceVariant;

    _tableIcon->setPixmap(editorTableIcon(EditorTableIcon::tableGrid, label, kTableIconSize).pixmap(kTableIconSize));
    _sizeLabel->setText(u"%1 × %2"_s.arg(table.rows().size()).arg(table.columns().size()));
    QPalette labelPalette = _sizeLabel->palette();
    labelPalette.setColor(QPalette::WindowText, label);
    _sizeLabel->setPalette(labelPalette);

    _errorSign->setVisible(_editFailed);
    if (_editFailed) {
        _errorSign->setPixmap(editorTableIcon(EditorTableIcon::error, c.error, kErrorIconSize).pixmap(kErrorIconSize));
        _errorSign->setToolTip(_errorText());
        _errorSign->setAccessibleName(_errorText());
    }

    // A held source table marks the draft as pending, even when source and candidate are equal, as
    // with a composition kept by _adoptExternalTable.
    _pendingMenuButton->setVisible(_pendingSourceTable != nullptr);
    _pendingMenuButton->setEnabled(!_inputSuspended());
    _pendingMenuButton->setIcon(editorTableIcon(EditorTableIcon::moreVertical, label, kCompactButtonIconSize));

    const bool editable = static_cast<bool>(_configuration.onTableChanged);
    // Structure changes are built from the latest table, which lacks pending text, so they wait
    // for the draft or composition to end. _insertRow, _insertColumn and _removeSelected check
    // this again.
    const bool structureFree = !_hasActiveComposition() && !_pendingSourceTable;
    _addRowButton->setVisible(editable);
    _addColumnButton->setVisible(editable);
    if (editable) {
        styleActionButton(*_addRowButton, _rowInsertLabel(), u"Satır ekle"_s, compact, EditorTableIcon::addRow, label);
        styleActionButton(*_addColumnButton, _columnInsertLabel(), u"Sütun ekle"_s, compact,
                          EditorTableIcon::addColumn, label);
        _addRowButton->setEnabled(structureFree);
        _addColumnButton->setEnabled(structureFree);
        styleActionButton(*_tableMenuButton, u"Tablo seçenekleri…"_s, u"Tablo seçenekleri…"_s, true,
                          EditorTableIcon::cellEdit, label);
        _tableMenuButton->setMenu(_tableMenu);
        _tableMenuButton->setPopupMode(QToolButton::InstantPopup);
        setStyleSheetOnce(*_tableMenuButton, menuButtonStyle());
        _tableMenuButton->setEnabled(structureFree);
    } else {
        // With the menu gone, a click reaches the handler made in _buildHeader, which opens the
        // table options.
        _tableMenuButton->setMenu(nullptr);
        styleActionButton(*_tableMenuButton, u"Düzenle"_s, u"Düzenle"_s, compact, EditorTableIcon::cellEdit, label);
        _tableMenuButton->setEnabled(_configuration.onOpenTableEditor && !_inputSuspended());
    }
}

void EditorTableViewport::_rebuild()
{
    if (_disposed)
        return;
    _shownSuspended = _inputSuspended();
    const DocumentTable &table = displayTable();
    setAccessibleName(u"Tablo, %1 satır, %2 sütun"_s.arg(table.rows().size()).arg(table.columns().size()));
    update();
    _updateHeader();
    // Runs before the grid refresh so that a newly opened editor already exists when the grid goes
    // over its contents.
    _syncCellEditor();
    _grid->refresh();
}

} // namespace orvel
