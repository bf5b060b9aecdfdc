#pragma once

#include "editor/cells/editor_cell_keyboard_input.h"
#include "editor/cells/editor_cell_value_notifier.h"
#include "editor/cells/editor_message_sink.h"
#include "editor/cells/editor_table_viewport_position.h"
#include "editor/cells/editor_transition_freeze.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/controller/editor_row.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/layout/editor_text_style.h"
#include "editor/search/editor_text_search.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/tables/editor_table_change.h"
#include "editor/tables/editor_table_colors.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace orvel {

class EditorCellEditable;
class EditorDocumentController;
class EditorTableGrid;
class PlatformEditorClipboard;

struct EditorTableViewportConfiguration {
    // The table of the block as the document holds it now.
    EditorTableHandle table{};
    int rowKey = 0;
    // The height the editor reserved for the panel: header and grid.
    double height = 0;
    double initialHorizontalOffset = 0;
    double initialVerticalOffset = 0;
    int initialAnchorRowIndex = 0;
    QList<EditorContentMatch> findMatches{};
    std::optional<EditorContentMatch> currentMatch{};
    int matchRevealGeneration = 0;
    int handledMatchRevealGeneration = 0;
    std::function<void(double)> onHorizontalOffsetChanged{};
    std::function<void(const EditorTableViewportPosition &)> onVerticalPositionChanged{};
    std::function<void(int)> onMatchRevealHandled{};
    std::function<void()> onOpenTableEditor{}; // absent: no table options
    EditorTableChangeCallback onTableChanged{}; // absent: the table is read-only here
    std::function<void()> onUndo{};
    std::function<void()> onRedo{};
    // A cell started or resumed editing.
    std::function<void()> onTableFocused{};
    EditorDocumentController *controller = nullptr;
    EditorRow row = EditorRow(EditorRowFields{});
    EditorRowList sourceRows{};
    EditorPendingTableDraftStore *pendingTableDrafts = nullptr;
    PlatformEditorClipboard *clipboard = nullptr;
    EditorTextStyle textStyle = defaultEditorTextStyle();
    double textScale = 1.0;
    std::function<void(bool composing)> onCompositionChanged{};
    EditorMessageSink showMessage{};
    // The screen's colours; without them the widget's palette gives them.
    std::optional<EditorTableColors> colors{};
};

// A table block of the continuous editor: a framed panel with a one-line header (size, error
// sign, pending-cell menu, add-row and add-column buttons, table menu) above a grid of 224 px
// columns that scrolls by itself in both directions. One cell at a time is edited in place;
// every change of the table is offered to `onTableChanged` and never written here. A refused
// cell edit stays on screen as a pending draft in the session's draft store.
class EditorTableViewport : public QFrame {
    Q_OBJECT

public:
    explicit EditorTableViewport(EditorTableViewportConfiguration configuration, QWidget *parent = nullptr);
    ~EditorTableViewport() override;

    const EditorTableViewportConfiguration &configuration() const { return _configuration; }
    void setConfiguration(EditorTableViewportConfiguration configuration);

    // True when the viewport holds no unaccepted cell change; it never offers anything.
    bool flushActiveCell() const;
    bool hasUnacceptedChanges() const;
    bool holdsPendingDraft(const EditorPendingTableDraft &draft) const;
    bool holdsPendingSourceTable() const { return _pendingSourceTable != nullptr; }
    bool hasOpenCellEditor() const { return _cellController != nullptr; }
    bool discardActiveCellDraft();
    bool copyActiveCellDraft();
    bool suspendInputForTransition(EditorDocumentController &controller);
    bool resumeInputAfterTransition(EditorDocumentController &controller);
    bool isFrozenFor(const EditorDocumentController &controller) const { return _freeze.isFrozenFor(controller); }
    // Ends a freeze that a refused transition left behind, lease or not.
    void rollBackInputSuspension(EditorDocumentController &controller);
    bool isComposing() const;

    // What the grid shows now.
    const DocumentTable &displayTable() const;
    std::optional<QString> activeCellId() const { return _activeCellId; }
    std::optional<QString> selectedCellId() const { return _selectedCellId; }
    EditorTableGrid *grid() const { return _grid; }
    EditorCellEditable *cellEditor() const;
    EditorTableColors colors() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class EditorTableGrid;

    struct CellMenuSnapshot {
        EditorDocumentController *controller;
        EditorInputCapability capability;
        int revision;
        const DocumentTable *table;
        std::optional<QString> cellId;
        std::optional<EditorEditingValue> value;
    };

    const EditorTableHandle &_displayTableHandle() const;
    bool _editable() const;
    bool _inputSuspended() const;
    bool _hasActiveComposition() const;
    EditorPendingTableDraftStore *_ownedDraftStore() const;
    std::optional<EditorRow> _currentRow() const;
    void _rebuild();
    bool _showsTheSame(const EditorTableViewportConfiguration &shown,
                       const EditorTableViewportConfiguration &next) const;
    void _buildHeader();
    void _updateHeader();
    void _layOutChildren();
    double _headerHeight() const;
    bool _compactHeader() const;
    QString _rowInsertLabel() const;
    QString _columnInsertLabel() const;
    QString _errorText() const;

    // Editing.
    // Tables come by value: the state's own fields are passed in and replaced on the way.
    void _beginEditing(const QString &cellId, std::optional<EditorTextPosition> position = std::nullopt,
                       bool revealInserted = false);
    void _acceptCellValue(const EditorEditingValue &value, EditorCellInputKind kind);
    void _capturePendingSource(EditorTableHandle table,
                               const EditorTableViewportConfiguration *fallback = nullptr);
    void _publishPendingValue();
    void _clearPending();
    void _setEditorValueFromModel(const QString &text);
    void _disposeCellEditor();
    void _syncCellEditor();
    bool _stopEditing();
    bool _hasAcceptedRetainedSnapshot(const DocumentTable &source, const DocumentTable &candidate) const;
    void _restoreRetainedDraft();
    bool _retryPendingCellDraft();
    void _navigateCell(bool backward);
    void _undoRequest(bool redo);
    void _insertRow(bool above = false);
    void _insertColumn(bool left = false);
    void _removeSelected(bool column);
    void _applyTableChange(EditorTableHandle before, EditorTableHandle after);
    void _captureMenuSnapshot();
    bool _takeCurrentMenuSnapshot();
    void _fillTableMenu();
    void _runMenuAction(const QString &value);
    void _adoptExternalTable(EditorTableHandle table, const EditorTableViewportConfiguration &previous);
    void _restoreTransitionFrozenValue();
    void _retainUnacceptedText();
    void _cellTapped(const QString &cellId, std::optional<EditorTextPosition> position);

    // Reveals and scroll memory.
    std::optional<EditorContentMatch> _activeCellMatch() const;
    std::optional<int> _activeCellRowIndex() const;
    static bool _sameMatch(const std::optional<EditorContentMatch> &a, const std::optional<EditorContentMatch> &b);
    void _revealActiveMatch();
    void _revealInsertedCell(const QString &cellId, int attempt = 0);
    void _rememberHorizontalOffset();
    void _rememberVerticalOffset();
    void _setAnchorRow(int index);
    void _afterFrame(std::function<void()> work);

    EditorTableViewportConfiguration _configuration;
    EditorTableGrid *_grid = nullptr;
    QWidget *_header = nullptr;
    QLabel *_tableIcon = nullptr;
    QLabel *_sizeLabel = nullptr;
    QLabel *_errorSign = nullptr;
    QToolButton *_pendingMenuButton = nullptr;
    QToolButton *_addRowButton = nullptr;
    QToolButton *_addColumnButton = nullptr;
    QToolButton *_tableMenuButton = nullptr;
    QMenu *_pendingMenu = nullptr;
    QMenu *_tableMenu = nullptr;

    int _anchorRowIndex = 0;
    QString _anchorRowId;
    EditorTableHandle _latestTable;
    std::optional<QString> _activeCellId;
    std::optional<QString> _selectedCellId;
    std::shared_ptr<EditorCellValueNotifier> _cellController;
    QPointer<EditorCellEditable> _cellEditor;
    EditorTableHandle _pendingSourceTable;
    EditorTableHandle _pendingCandidateTable;
    EditorPendingTableDraftHandle _retainedDraft;
    std::optional<EditorRow> _pendingSourceRow;
    std::optional<EditorRowList> _pendingSourceRows;
    bool _applyingCellValue = false;
    std::optional<EditorEditingValue> _frozenValue;
    std::optional<QString> _failedCellId;
    bool _editFailed = false;
    // The reason the document gave for the last refusal, shown beside the error sign.
    std::optional<QString> _refusal;
    bool _disposed = false;
    // Whether input was suspended when the panel was last rebuilt.
    bool _shownSuspended = false;
    bool _anchorJumpPending = false;
    int _revealAttempts = 0;
    std::optional<int> _handledMatchReveal;
    std::optional<CellMenuSnapshot> _menuSnapshot;
    EditorTransitionFreeze _freeze;
};

} // namespace orvel
