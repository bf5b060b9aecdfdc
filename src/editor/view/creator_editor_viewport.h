#pragma once

#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/layout/editor_text_paragraph.h"
#include "editor/preparation/editor_preparation_scheduler.h"
#include "editor/search/editor_text_search.h"
#include "editor/view/creator_editor_painter_detail.h"
#include "editor/view/creator_editor_viewport_configuration.h"
#include "editor/view/creator_editor_viewport_entry_key.h"
#include "editor/view/editor_touch_gestures.h"
#include "editor/view/editor_view_frames.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace orvel {

class CreatorEditorTableHost;
class CreatorEditorTables;
class CreatorEditorViewportActionHost;
class EditorActions;
class EditorCanvasLayout;
class EditorDocumentController;
class EditorFindPanel;
class EditorSectionFolding;
class EditorViewportLayout;

// The editing surface of one document column: the rows of its controller as one
// continuous strip or as white A4 pages one below the other, custom-painted and laid out
// only where visible, with the caret, the selection, input-method compositions, pointer
// gestures, folded heading sections and the table views of its table rows laid over it.
//
// Work that needs a finished layout runs after the frame (EditorViewFrames) and checks
// again that what it was scheduled for still holds; long work (the A4 measurement, warming
// the rows around the window) runs on the frame-budgeted preparation scheduler while the
// continuous view stays on screen and editable. The view never changes the document except
// through its controller. UI thread only.
class CreatorEditorViewport final : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr double kScrollBarReserve = 16;
    static constexpr double kRevealMargin = 20;

    explicit CreatorEditorViewport(CreatorEditorViewportConfiguration configuration, QWidget *parent = nullptr);
    ~CreatorEditorViewport() override;

    const CreatorEditorViewportConfiguration &configuration() const { return _configuration; }
    // A new configuration from the host: another controller, mode, style or memory.
    void setConfiguration(CreatorEditorViewportConfiguration configuration);
    void setTableHost(CreatorEditorTableHost *host);

    // Opens the input method for the editor, asking for the focus first when needed.
    void requestKeyboard();
    // The same once the view stands where its initial position puts it (at once without one):
    // taking the focus earlier would give up that position, and what the user typed while the
    // document opened belongs where it opens.
    void requestKeyboardWhenPositioned();
    // An input-method composition is open in the text or in any table cell.
    bool hasActiveComposition() const;
    bool hasPendingTableChanges() const;
    // Commits every table cell edit in progress; false when the document refused one.
    bool flushTableEdits();
    // Some table cell holds input the document has not accepted, a stored draft included; an
    // editor transition waits while it does.
    bool hasUnacceptedTableInput() const;
    // Freezes all input of the view and its tables while the caller's transition holds a lease
    // on the controller: all or nothing, so a refusal leaves nothing frozen.
    bool suspendInputForTransition(EditorDocumentController &controller);
    // Thaws the view and every table once the lease is gone; false when a table refused.
    bool resumeInputAfterTransition(EditorDocumentController &controller);
    // Scrolls the row into view, or with `alignTop` puts the given fraction of its height
    // above the top edge; waits for a layout that matches the controller when needed.
    void scrollToRow(int rowIndex, bool alignTop = false, double intraRowFraction = 0);
    // False when the match no longer fits the text it was found in.
    bool revealContentMatch(const EditorContentMatch &match);
    void toggleSection(int rowKey);

    // The clipboard commands "all", "copy", "cut", "paste" and "pastePlain" on the selection.
    void performClipboardAction(const QString &command);
    // Copies or cuts the whole table block of the row.
    void performTableClipboardAction(int rowKey, bool cut = false);
    // Opens the find panel, with its replace row where replacing is allowed.
    void openFind();
    // Where the user is, for the owner to open the document there again; nothing before the
    // view has a layout for its controller.
    std::optional<EditorViewPosition> captureViewPosition() const;
    // What the tables of a row show of the find: their matches, the current one and how
    // many reveals there have been.
    QList<EditorContentMatch> tableFindMatches(int rowKey) const;
    std::optional<EditorContentMatch> currentFindMatch() const;
    int matchRevealGeneration() const;

    // The layout is the A4 one (false while A4 is still being prepared).
    bool isPaperMode() const;
    bool effectivePaperMode() const { return _effectivePaperMode; }
    const EditorCanvasLayout &layout() const { return *_layout; }
    double verticalOffset() const { return _verticalOffset; }
    double horizontalOffset() const { return _horizontalOffset; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    friend class CreatorEditorTables;
    friend class CreatorEditorViewportAccessible;
    friend class CreatorEditorViewportActionHost;

    static constexpr double kCanvasBottomGap = 20;
    static constexpr int kJumpSettlePasses = 6;

    // Lifecycle and change handlers (creator_editor_viewport.cpp).
    void _listenTo(EditorDocumentController *controller, EditorPendingTableDraftStore *drafts);
    void _handleControllerChanged();
    void _handleFocusChanged();
    void _handleScrollChanged();
    void _handleFontMetricsEpochChanged();
    void _handlePendingTableDraftStoreChanged();
    void _resetForNewController();
    EditorDocumentController &_controller() const { return *_configuration.controller; }
    EditorViewportMemory &_memory() const { return *_configuration.viewportMemory; }
    bool _inputSuspended() const;
    bool _isTextComposing() const;
    double _effectiveTextScale() const { return _configuration.textScale.value_or(1.0); }
    EditorPendingTableDraftStore *_ownedPendingTableDrafts() const;
    bool _layoutMatchesController() const;
    void _replaceLayout(std::unique_ptr<EditorCanvasLayout> layout);
    void _markNeedsBuild() { _frames.requestBuild(); }
    void _addPostFrameCallback(std::function<void()> callback);
    void _showMessage(const QString &message);
    void _announceChange(const EditorEditingValue &old);
    void _replaceTextForAccessibility(const QString &text, int caret);

    // The build and its layers (creator_editor_viewport_build.cpp).
    void _build();
    bool _configureLayoutIfNeeded(double width, const EditorTextStyle &style, double scale, double canvasWidth);
    void _updateScrollRanges(double canvasWidth, double canvasHeight);
    // The canvas the layout needs: its rows and a gap below the last, at least the window.
    double _layoutCanvasHeight() const;
    void _syncScrollBars();
    void _updateFoldButtons();
    QToolButton *_foldButtonFor(int rowKey);
    void _styleBadge();
    void _updateBadge();
    void _showPaperLayoutFallback(bool shown);
    void _updatePainter(std::optional<QRectF> caretRect);
    std::shared_ptr<const QList<EditorTextMatch>> _captionFindMatches() const;
    int _activeCaptionFindMatch() const;
    std::pair<int, int> _selectedRows(const EditorTextSelection &selection) const;
    void _switchPaperMode(bool paperMode);
    void _cancelEntryPreparation();

    // A4 entry and continuous warm-up (creator_editor_viewport_entry.cpp).
    void _pollEntryPreparation(double scale, double width);
    CreatorEditorViewportEntryKey _entryKeyFor(double scale, double width) const;
    bool _swapIsQuiet() const;
    void _swapInPreparedLayout(const CreatorEditorViewportEntryKey &key, double scale);
    void _startEntryPreparation(const CreatorEditorViewportEntryKey &key, double scale);
    bool _entryIsCurrent(const CreatorEditorViewportEntryKey &key, const EditorInputCapability &capability) const;
    // A prepared A4 layout may wait for a table cell to give up the focus; then it goes in.
    void _entryFocusChanged();
    void _scheduleContinuousWarmup(double offset, double height);
    // The rows of the window a key would jump to when the focused caret lies outside the
    // window at `offset`, so that the key finds them built.
    QList<int> _caretJumpWarmupRows(const EditorViewportLayout &layout, double offset, double height) const;
    void _cancelWarmup();
    void _paperLayoutFailure();

    // Text input and caret geometry (creator_editor_viewport_input.cpp).
    // `replaced`: the range of the controller's text that the value's text replaced, when known.
    void _updateEditingValue(const EditorEditingValue &value, std::optional<EditorTextRange> replaced = std::nullopt);
    bool _applyRejectableEdit(const std::function<void()> &edit);
    void _syncAfterCommand();
    void _openInputConnection();
    void _closeInputConnection();
    bool _isCurrentConnection() const;
    void _syncTextInput(bool forceState = false);
    void _scheduleGeometry();
    void _sendGeometry();
    QRectF _composingRect(const QRectF &caretRect) const;
    void _ensureCaretVisible(bool animate);
    void _revealHorizontalCaret(const QRectF &rect);
    double _clampScroll(double offset) const;
    void _jumpTo(double offset);
    // `target` taken again until the rows of the window it gives are laid out and hold still.
    double _settledJumpTarget(const std::function<double()> &target);
    void _animateTo(double offset);
    void _handleKeyboardRectangleChanged();
    void _scrollToRowNow(int rowIndex);
    void _cancelPositionRestore();
    // The initial position is done with (restored, overtaken or dropped): the keyboard asked
    // for meanwhile comes now.
    void _finishInitialPosition();
    void _revealSourceOffset(int offset, bool alignTop = false);
    void _setSelection(const EditorTextSelection &selection, bool clearComposing = false);
    void _restartCaretBlink();
    void _blinkCaret();

    // Keys (creator_editor_viewport_keys.cpp): the one place key presses are looked up.
    bool _dispatchKey(QKeyEvent *event);
    bool _keyBelongsToFindPanel() const;
    void _typeText(const QString &text);
    // The find panel above the document region (creator_editor_viewport_find.cpp), made when the
    // find first opens and made again when replacing is allowed or refused.
    void _buildFindPanel();
    void _placeFindRegion();

    // Pointer gestures (creator_editor_viewport_gestures.cpp).
    QPointF _canvasPoint(QPointF viewportPoint) const;
    EditorTextPosition _positionForPoint(QPointF point);
    void _handleMousePress(QMouseEvent &event, bool secondClick);
    std::optional<int> _checkboxIndexAt(QPointF point);
    // Whether a button of the view's own (fold, table header, draft bar) lies under the point.
    bool _buttonAt(QPointF viewportPoint) const;
    void _handlePointerDown(QPointF point, bool primaryMouse);
    void _handlePointerMove(QPointF point, bool primaryMouse);
    void _handlePointerUp(QPointF point, bool mouse);
    void _activateTextTap(QPointF point, bool shift);
    // Hands a finger's tap to the table cell under it; false when no table lies there.
    bool _tapTableAt(QPointF viewportPoint);
    EditorTextRange _wordAt(QPointF point);
    void _onDoubleTapDown(QPointF point);
    void _onLongPressStart(QPointF point);
    void _onLongPressMoveUpdate(QPointF point);
    void _onLongPressEnd();
    void _onTapCancel();
    void _dragContent(QPointF moved);
    bool _gesturesBlocked() const { return _inputSuspended(); }

    // Anchoring and reveal (creator_editor_viewport_anchor.cpp).
    void _captureAnchor(bool preserveSourcePosition = false);
    void _restoreAnchorIfNeeded();
    void _scheduleInitialPosition();
    void _scheduleScrollToRowCallback();
    void _revealSelection();
    bool _revealChangedText(const QString &oldText, const QString &newText);
    int _rowIndexForKey(int rowKey) const;

    CreatorEditorViewportConfiguration _configuration;
    EditorViewFrames _frames;
    std::unique_ptr<CreatorEditorTables> _tables;
    CreatorEditorTableHost *_tableHost = nullptr;

    // Layout and scrolling.
    std::unique_ptr<EditorCanvasLayout> _layout;
    bool _effectivePaperMode = false;
    bool _paperLayoutFailureReported = false;
    bool _showingPaperFallback = false;
    std::shared_ptr<const QList<EditorRowLayout>> _visibleRows = std::make_shared<const QList<EditorRowLayout>>();
    std::optional<detail::CreatorEditorPainter> _painter;
    double _verticalOffset = 0;
    double _horizontalOffset = 0;
    double _maxVerticalOffset = 0;
    double _maxHorizontalOffset = 0;
    bool _scrollAttached = false;
    bool _syncingScrollBars = false;
    bool _building = false;
    double _viewHeight = 0;
    double _canvasWidth = 1;
    double _canvasHeight = 0;
    QVariantAnimation *_scrollAnimation = nullptr;

    // What the layout was last configured for.
    bool _layoutConfigured = false;
    const EditorDocumentController *_configuredController = nullptr;
    std::optional<int> _configuredRevision;
    std::optional<int> _configuredFoldingVersion;
    std::optional<double> _configuredWidth;
    std::optional<EditorTextStyle> _configuredTextStyle;
    std::optional<double> _configuredTextScale;

    // A4 entry and warm-up.
    EditorPreparationTicketHandle _entryTicket;
    EditorPreparationTicketHandle _warmupTicket;
    std::unique_ptr<EditorPagedViewportPreparation> _entryPreparation;
    std::unique_ptr<EditorPagedViewportLayout> _preparedPagedLayout;
    std::optional<CreatorEditorViewportEntryKey> _entryKey;
    std::optional<CreatorEditorViewportEntryKey> _failedEntryKey;
    int _pendingDraftRevision = 0;
    bool _active = true;
    bool _entryFocusRebuildScheduled = false;

    // Folding, row scrolls, anchors and the initial position.
    std::shared_ptr<EditorSectionFolding> _folding;
    std::optional<int> _pendingScrollRowKey;
    std::optional<int> _scrollingRowKey;
    bool _scrollAlignTop = false;
    double _scrollIntraRowFraction = 0;
    bool _scrollToRowScheduled = false;
    std::optional<int> _anchorRowKey;
    std::optional<double> _anchorDelta;
    std::optional<int> _anchorSourceOffset;
    bool _initialPositionDone = false;
    bool _initialPositionScheduled = false;
    bool _restoringPosition = false;
    bool _keyboardWhenPositioned = false;
    int _scrollGeneration = 0;

    // Text input and the caret.
    std::optional<int> _inputConnection;
    int _connectionSerial = 0;
    std::optional<EditorEditingValue> _lastSentEditingValue;
    bool _geometryScheduled = false;
    bool _caretRevealScheduled = false;
    std::optional<double> _lastViewInsetBottom;
    bool _inputFrozen = false;
    const EditorDocumentController *_frozenController = nullptr;
    EditorEditingValue _observedValue;
    int _observedRevision = 0;
    bool _fontRefreshScheduled = false;
    bool _pendingDraftRebuildScheduled = false;
    // The caret and composing rectangles last sent, in the view's own coordinates.
    QRectF _sentCaretRect;
    QRectF _sentComposingRect;
    bool _focusedByUser = false;
    QTimer _caretBlink;
    bool _caretBlinkOn = true;

    // The key bindings, caret moves, editing and clipboard commands and the find state.
    std::unique_ptr<CreatorEditorViewportActionHost> _actionHost;
    std::unique_ptr<EditorActions> _actions;
    QWidget *_findRegion = nullptr;
    EditorFindPanel *_findPanel = nullptr;
    // Keeps the vertical scroll bar below the open panel.
    QWidget *_findScrollBarSpacer = nullptr;

    // Pointer gestures.
    EditorTouchGestures _touch;
    std::optional<EditorTextPosition> _mouseDragBase;
    std::optional<int> _pressedCheckboxRow;
    std::optional<QPointF> _pointerDownPosition;
    bool _pointerMoved = false;
    std::optional<QPointF> _mouseDownPosition;
    bool _mouseDragging = false;
    std::optional<EditorTextRange> _longPressWord;
    std::optional<int> _longPressOrigin;
    std::optional<int> _longPressBase;

    // Controls laid over the canvas.
    QLabel *_badge = nullptr;
    QLabel *_fallbackNotice = nullptr;
    QHash<int, QToolButton *> _foldButtons;

    // Listeners, removed again when the objects are replaced and at the end.
    EditorDocumentController *_listenedController = nullptr;
    int _controllerListener = 0;
    EditorPendingTableDraftStore *_listenedDrafts = nullptr;
    int _draftListener = 0;
    int _fontListener = 0;
};

} // namespace orvel
