#pragma once

#include "editor/cells/editor_cell_input_client.h"
#include "editor/cells/editor_cell_selection_overlay.h"
#include "editor/cells/editor_message_sink.h"
#include "editor/cells/editor_transition_freeze.h"
#include "editor/controller/editor_row.h"
#include "editor/layout/editor_page_plan.h"
#include "editor/search/editor_text_search.h"
#include "editor/tables/editor_accessible_table_cells.h"
#include "editor/tables/editor_measured_table_layout.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/tables/editor_table_change.h"
#include "editor/tables/editor_table_colors.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QFrame;

namespace orvel {

class EditorCellTextLayout;
class EditorDocumentController;
class PlatformEditorClipboard;
struct EditorCellListInputEdit;

struct EditorPagedTableSurfaceConfiguration {
    std::shared_ptr<const EditorMeasuredTableLayout> tableLayout{};
    std::shared_ptr<const EditorPagePlan> pagePlan{};
    // Added to every x of the measured table: the page column's x on the canvas, which the
    // editor view moves in to where its text starts (EditorPagedViewportLayout::tableOriginX).
    double pageOriginX = 0;
    // The canvas rows the editor view shows now.
    double visibleTop = 0;
    double visibleHeight = 0;
    double canvasWidth = 0;
    double canvasHeight = 0;
    double textScale = 1.0;
    EditorTableChangeCallback onTableChanged{}; // absent: the surface is read-only
    std::function<void()> onUndo{};
    std::function<void()> onRedo{};
    PlatformEditorClipboard *clipboard = nullptr;
    QList<EditorContentMatch> findMatches{};
    std::optional<EditorContentMatch> currentMatch{};
    int matchRevealGeneration = 0;
    int handledMatchRevealGeneration = 0;
    std::function<void(int)> onMatchRevealHandled{};
    // A canvas rectangle the editor view should scroll into view.
    std::function<void(const QRectF &)> onRevealRect{};
    std::function<void(const std::optional<QString> &cellId)> onActiveCellChanged{};
    std::function<void(bool composing)> onCompositionChanged{};
    EditorRow row = EditorRow(EditorRowFields{});
    EditorRowList sourceRows{};
    EditorPendingTableDraftHandle restoreDraft{};
    // Publishes a draft to the owner's store, or withdraws the published one with nothing.
    std::function<void(const EditorPendingTableDraftHandle &)> onPendingDraftChanged{};
    // The controller that owns `row` and the draft store; another one means another owner.
    const EditorDocumentController *sourceController = nullptr;
    EditorDocumentController *controller = nullptr;
    EditorMessageSink showMessage{};
    std::optional<EditorTableColors> colors{};

    // The table of `row`, or the measured one when the row has none.
    const DocumentTable &canonicalTable() const;
};

// One row of a text line of a cell in a page band, where a pointer lands in it.
struct EditorPagedTableCellArea {
    QString key; // "creator-paged-table-cell-" + cell id, with "-page-<p>-band-<b>" after its first band
    QString cellId;
    QRectF rect; // canvas coordinates
    int bandIndex = 0; // in the page band fragments of the measured table
    int cellIndex = 0; // in that band's cells
};

// A table block of the A4 editor: it covers the editor's whole canvas, paints the band pieces
// the page plan put on the pages in view, and edits one cell at a time with its own focus,
// input method connection and selection, across page breaks. Every edit is offered to the
// document as two whole tables; a refused one stays on screen as a pending draft that the
// owner's store receives, with a bar to copy, retry or discard it. Its coordinates are the
// canvas's; only the bands in view take pointer input, so the pages around them stay the
// editor view's.
class EditorPagedTableSurface : public QWidget, public EditorAccessibleTableCells {
    Q_OBJECT

public:
    explicit EditorPagedTableSurface(EditorPagedTableSurfaceConfiguration configuration, QWidget *parent = nullptr);
    ~EditorPagedTableSurface() override;

    const EditorPagedTableSurfaceConfiguration &configuration() const { return _configuration; }
    void setConfiguration(EditorPagedTableSurfaceConfiguration configuration);

    // Commits local text that has no pending draft; never offers a pending draft again.
    bool flushActiveCell();
    bool retryActiveCellDraft();
    void discardActiveCellDraft();
    bool copyActiveCellDraft();
    bool holdsPendingDraft(const EditorPendingTableDraft &draft) const;
    // The active cell's edit as (source, candidate) tables.
    std::optional<std::pair<DocumentTable, DocumentTable>> retainedTableCandidate() const;
    bool hasPendingChanges() const;
    bool hasUnacceptedChanges() const;
    // Activates the cell with the range selected and scrolls it into view; the cell's rectangle.
    std::optional<QRectF> revealCell(const QString &cellId, EditorTextRange range);
    // The active cell's input the document has not accepted, as the draft that keeps it.
    EditorPendingTableDraftHandle unacceptedInputDraft() const;
    bool suspendInputForTransition(EditorDocumentController &controller);
    bool resumeInputAfterTransition(EditorDocumentController &controller);
    bool isFrozenFor(const EditorDocumentController &controller) const { return _freeze.isFrozenFor(controller); }
    // Ends a freeze that a refused transition left behind, lease or not.
    void rollBackInputSuspension(EditorDocumentController &controller);
    bool isComposing() const { return _editingValue.isComposing(); }
    // After the next rebuild, activates the cell and takes the keyboard.
    void focusCellAfterRebuild(const QString &cellId);
    void requestKeyboardForCell();

    std::optional<QString> activeCellId() const { return _activeCellId; }
    const EditorEditingValue &editingValue() const { return _editingValue; }
    const DocumentTable &latestTable() const { return *_latestTable; }
    bool showsDraftActions() const { return _showsDraftActions; }
    bool editRejected() const { return _editRejected; }
    // The cells' pointer areas on the bands in view, in build order.
    QList<EditorPagedTableCellArea> cellAreas() const;
    // The active cell's selection boxes across every page it spans, in canvas coordinates.
    QList<QRectF> selectionWorldBoxes(const EditorTextSelection &selection,
                                      const std::optional<QString> &cellId = std::nullopt) const;
    std::optional<QRectF> activeCaretWorldRect() const;
    const EditorCellSelectionOverlay &selectionOverlay() const { return _selectionOverlay; }
    // A finger's tap at a canvas point: the cell there becomes the active cell with the caret
    // where the finger landed, as a click does.
    void tapAt(QPointF point);
    // One node per cell area in view, keyed as the area.
    QList<EditorTableCellNode> accessibleCells() const override;
    void activateAccessibleCell(const QString &key) override;
    QFrame *pendingDraftBar() const { return _draftBar; }

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct CellPainterRecord {
        std::shared_ptr<const EditorTableCellLayout> cellLayout;
        QString text;
        DocumentTextFormat format;
        double textScale = 1.0;
        std::shared_ptr<const EditorCellTextLayout> layout;

        bool matches(const std::shared_ptr<const EditorTableCellLayout> &cell, const QString &text,
                     const DocumentTextFormat &format, double textScale) const;
    };
    struct ClipboardRequest;
    // What the surface drew across all its bands when it last asked for a repaint.
    struct ShownLook {
        std::optional<QString> activeCellId;
        bool focused = false;
        bool editRejected = false;
        QList<EditorContentMatch> findMatches;
        std::optional<EditorContentMatch> currentMatch;
        EditorTableColors colors;
        double pageOriginX = 0;
        double textScale = 1.0;

        bool operator==(const ShownLook &other) const = default;
    };
    // A band in view and the text layouts its cells were drawn with.
    struct ShownBand {
        EditorTablePageBandFragment band;
        QList<const EditorCellTextLayout *> layouts;
        bool holdsActiveCell = false;
    };

    // State and drafts.
    // Tables come by value: the state's own fields are passed in and replaced on the way.
    bool _editable() const { return static_cast<bool>(_configuration.onTableChanged); }
    bool _inputSuspended() const;
    std::optional<EditorRow> _currentCanonicalSourceRow(int rowKey) const;
    int _pendingRowKey() const;
    EditorTableHandle _candidateFromCurrentValue(EditorTableHandle table, const QString &cellId) const;
    bool _isAcceptedSnapshotForCurrentSource(const DocumentTable &source, const DocumentTable &candidate,
                                             int rowKey) const;
    bool _tryApplyValue(const QString &cellId, const EditorEditingValue &value, EditorTableHandle base,
                        const std::optional<QString> &beforeText = std::nullopt,
                        const std::optional<DocumentTextFormat> &formatOverride = std::nullopt,
                        const QList<EditorCellListInputEdit> &formattingEdits = {});
    bool _retryPendingCandidate(EditorTableHandle source, EditorTableHandle candidate);
    void _stagePendingDraftForSource(EditorTableHandle table,
                                     const EditorPagedTableSurfaceConfiguration *sourceView = nullptr);
    // The draft of the active cell's edit from `source` to `candidate` with `value`; none when
    // the record would not hold (a cell the candidate lacks, a source its row does not show).
    EditorPendingTableDraftHandle _pendingDraft(const EditorPagedTableSurfaceConfiguration &view,
                                                EditorTableHandle source, EditorTableHandle candidate,
                                                const EditorEditingValue &value) const;
    void _publishPendingDraft(const EditorPagedTableSurfaceConfiguration *sourceView = nullptr,
                              EditorTableHandle updated = nullptr,
                              const std::optional<EditorEditingValue> &value = std::nullopt);
    void _clearPendingDraft();
    void _setActiveCell(const std::optional<QString> &cellId, bool discardPending = false,
                        bool preserveComposition = false,
                        const std::optional<EditorTextSelection> &selection = std::nullopt);
    void _adoptTable(EditorTableHandle table, const EditorPagedTableSurfaceConfiguration &old);
    void _retainDraftBeforeSourceSwap(const EditorPagedTableSurfaceConfiguration &old);
    void _resetForSourceSwap(const EditorPagedTableSurfaceConfiguration &old);
    bool _draftMatchesSource(const EditorPendingTableDraft &draft) const;
    void _restorePendingDraft(const EditorPendingTableDraftHandle &draft);
    void _handleFindReveal();
    void _rebuild();
    void _afterFrame(std::function<void()> work);

    // Bands and painting.
    const QList<EditorTablePageBandFragment> &_allBands() const;
    const QList<EditorTablePageBandFragment> &_bandsFor(const EditorPagedTableSurfaceConfiguration &configuration) const;
    bool _bandVisible(const EditorTablePageBandFragment &band) const;
    static bool _bandVisibleIn(const EditorTablePageBandFragment &band,
                              const EditorPagedTableSurfaceConfiguration &configuration);
    QList<EditorTablePageBandFragment> _visibleBands() const;
    QList<EditorTablePageBandFragment> _visibleBandsFor(const EditorPagedTableSurfaceConfiguration &configuration) const;
    static bool _samePlace(const EditorTablePageBandFragment &a, const EditorTablePageBandFragment &b);
    bool _sameBandPlaces(const QList<EditorTablePageBandFragment> &bands) const;
    ShownLook _look() const;
    QList<ShownBand> _shownBandsOf(const QList<EditorTablePageBandFragment> &visible) const;
    // Asks for the repaint of what looks different since the last one.
    void _updateChangedBands(const QList<EditorTablePageBandFragment> &visible);
    bool _showsTheSame(const EditorPagedTableSurfaceConfiguration &next) const;
    void _syncVisiblePainters(const QList<EditorTablePageBandFragment> &visible);
    const CellPainterRecord &_painterFor(const std::shared_ptr<const EditorTableCellLayout> &cellLayout,
                                         const QString &cellId) const;
    // The active cell's (or another cell's) painter record, none without a measured layout.
    const CellPainterRecord *_recordFor(const QString &cellId) const;
    DocumentTextFormat _formatForPainter(const EditorTableCellLayout &cellLayout, const QString &cellId,
                                         const QString &text) const;
    std::shared_ptr<const EditorTableCellLayout> _cellLayout(const QString &cellId) const;
    std::optional<QRectF> _activeVisibleCellRect(const QList<EditorTablePageBandFragment> &visible) const;
    void _updatePendingDraftBar(const QList<EditorTablePageBandFragment> &visible);
    void _updateMask(const QList<EditorTablePageBandFragment> &visible);
    EditorTableColors _colors() const;

    // Input.
    bool _connected() const;
    void _openInputConnection();
    void _closeInputConnection();
    void _sendEditingState(bool force = false);
    void _scheduleInputGeometry(bool forceState = false);
    void _setEditingValue(const EditorEditingValue &value, bool publishPendingDraft = true);
    void _updateEditingValue(const EditorEditingValue &value, bool applyTypingRules = true,
                             bool continueListOnEnter = true);
    void _rejectEdit(const EditorEditingValue &incoming, const DocumentTableCell &fallback);
    bool _applyKeyboardKey(Qt::Key key, bool shift, bool primary = false, bool alt = false);
    void _invokeUndo(bool redo);
    void _handleFocusChanged();
    void _revealCaret();

    // Selection, pointer and clipboard.
    static EditorTextSelection _clampSelection(const EditorTextSelection &selection, const QString &text);
    void _setSelection(const EditorTextSelection &selection);
    std::optional<QPointF> _originForPosition(const QString &cellId, const CellPainterRecord &record,
                                              EditorTextPosition position) const;
    QPointF _fragmentOriginWorld(const EditorTablePageBandFragment &band,
                                 const EditorTableCellBandFragment &cell) const;
    EditorTextPosition _positionForCellAtWorld(const QString &cellId, QPointF world) const;
    EditorTextPosition _positionInBand(const EditorTablePageBandFragment &band, const EditorTableCellBandFragment &cell,
                                       QPointF world) const;
    std::optional<QRectF> _worldRectForRange(const QString &cellId, const EditorTextSelection &selection) const;
    std::optional<EditorPagedTableCellArea> _areaAt(QPointF world) const;
    void _activateFromPointer(const EditorPagedTableCellArea &area, QPointF world, bool extend);
    void _updateDragSelectionAtWorld(QPointF world);
    void _copySelection(bool cut);
    void _paste();
    ClipboardRequest _captureClipboardRequest();
    bool _clipboardStillCurrent(const ClipboardRequest &request) const;
    void _showClipboardFailure(const QString &message);
    void _showSelectionToolbar();

    EditorPagedTableSurfaceConfiguration _configuration;
    mutable QHash<QString, CellPainterRecord> _cellPainters;
    // The page band fragments of the measured table on the plan, made once per pair.
    mutable std::shared_ptr<const EditorMeasuredTableLayout> _bandsLayout;
    mutable std::shared_ptr<const EditorPagePlan> _bandsPlan;
    mutable QList<EditorTablePageBandFragment> _bands;
    // The bands in view and whether input was suspended when the surface was last rebuilt.
    QList<ShownBand> _shownBands;
    std::optional<ShownLook> _shownLook;
    EditorEditingValue _shownEditingValue;
    bool _shownSuspended = false;
    EditorTableHandle _latestTable;
    std::optional<QString> _activeCellId;
    EditorEditingValue _editingValue;
    std::optional<QString> _acceptedText;
    EditorTableHandle _pendingSourceTable;
    EditorTableHandle _pendingCandidateTable;
    std::optional<EditorRow> _pendingSourceRow;
    std::optional<EditorRowList> _pendingSourceRows;
    bool _showsDraftActions = false;
    bool _applyStagedDraft = false;
    std::unique_ptr<EditorCellInputClient> _inputClient;
    EditorCellSelectionOverlay _selectionOverlay;
    std::optional<EditorEditingValue> _lastSentValue;
    bool _editRejected = false;
    // The document's reason for the last refusal, shown with the pending draft.
    std::optional<QString> _refusal;
    bool _disposed = false;
    int _inputGeneration = 0;
    int _handledMatchReveal = -1;
    bool _dragging = false;
    std::optional<QString> _dragCellId;
    int _dragBaseOffset = 0;
    std::optional<double> _preferredX;
    EditorTransitionFreeze _freeze;
    QFrame *_draftBar = nullptr;
};

} // namespace orvel
