/*
 * Sets up the editor view, moves it to a new configuration and tears it down, and turns changes of
 * the document, drafts, fonts, focus and scroll offset into rebuilds. A controller notification is
 * compared with the last value seen in _observedValue, passed on to folding and find, and then
 * asks _frames for a build; a scroll builds at once instead. The handlers first drop background A4
 * and warm-up work whose inputs have changed, then mark the layout as out of date. Callbacks
 * capture the view, so every listener added here has to be removed before its members go.
 */
#include "editor/view/creator_editor_viewport.h"

#include "core/errors/errors.h"
#include "editor/actions/editor_actions.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/layout/editor_font_metrics_epoch.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/controller/editor_text_algorithms.h"
#include "editor/view/creator_editor_tables.h"
#include "editor/view/creator_editor_viewport_accessible.h"
#include "editor/view/creator_editor_viewport_action_host.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QInputMethod>
#include <QLabel>
#include <QScrollBar>
#include <QStyleHints>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace orvel {

// The controller is borrowed and must outlive the view: the destructor still reads its text and
// removes the listener from it.
CreatorEditorViewport::CreatorEditorViewport(CreatorEditorViewportConfiguration configuration, QWidget *parent)
    : QAbstractScrollArea(parent), _configuration(std::move(configuration)), _frames([this] { _build(); }, this),
      // The finger's gestures come in the viewport's coordinates, so a drag that scrolls does not
      // move its own reference; they reach the canvas where they act.
      _touch({.tapUp =
                  [this](QPointF point) {
                      // The table test takes the point in viewport coordinates and goes first;
                      // only a tap that no table took is converted to canvas coordinates and
                      // handled as a tap on text.
                      if (_tapTableAt(point))
                          return;
                      _activateTextTap(_canvasPoint(point),
                                       QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
                  },
              .tapCancel = [this] { _onTapCancel(); },
              .doubleTapDown = [this](QPointF point) { _onDoubleTapDown(_canvasPoint(point)); },
              .longPressStart = [this](QPointF point) { _onLongPressStart(_canvasPoint(point)); },
              .longPressMoveUpdate = [this](QPointF point) { _onLongPressMoveUpdate(_canvasPoint(point)); },
              .longPressEnd = [this] { _onLongPressEnd(); },
              .drag = [this](QPointF moved) { _dragContent(moved); }})
{
    // This stands before the first use of _controller() and _memory(), which dereference these
    // pointers without a check.
    if (!_configuration.controller || !_configuration.viewportMemory)
        throw ArgumentError(u"The editor view needs a controller and a viewport memory."_s, u"configuration"_s);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // A bar that is always there keeps the viewport width the same whether or not the text is
    // taller than the window, so lines do not wrap anew when it would appear.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->setCursor(Qt::IBeamCursor);

    // A view made while an editor transition holds the controller starts frozen for it.
    _inputFrozen = _controller().inputSuspended();
    _frozenController = _inputFrozen ? &_controller() : nullptr;
    // This holds the wanted mode and can be true while _layout is still the continuous one;
    // isPaperMode() tells which layout is really in place.
    _effectivePaperMode = _configuration.paperMode;
    // A view always starts continuous; A4 comes through its preparation.
    _layout = std::make_unique<EditorViewportLayout>(0);

    EditorViewportMemory &memory = _memory();
    // The folding object is shared with the memory, so sections folded in this view are still
    // folded for the next view opened on the same memory.
    _folding = memory.sectionFolding;
    _actionHost = std::make_unique<CreatorEditorViewportActionHost>(*this);
    _actions = std::make_unique<EditorActions>(*_actionHost);
    // Counterpart of the save() in the destructor, through which the find state passes from one
    // view to the next.
    _actions->find().restore(memory);
    // The rows come first, because revealing changed text or the selection opens sections that
    // folding must already know. lastText is what the destructor of an earlier view left; without
    // it there is nothing to compare.
    if (_configuration.foldingEnabled) {
        _folding->updateRows(_controller().rowList());
        // Text changed while no view was open: its sections open so the change shows.
        if (memory.lastText && *memory.lastText != _controller().value().text)
            _revealChangedText(*memory.lastText, _controller().value().text);
        _revealSelection();
    }
    // Taken before the listener is added below, so the first notification is compared with the
    // text this view started from and not with an empty value.
    _observedValue = _controller().value();
    _observedRevision = _controller().revision();

    _listenTo(&_controller(), _configuration.pendingTableDrafts);
    _fontListener =
        editorDocumentFontMetricsEpochListenable().addListener([this] { _handleFontMetricsEpochChanged(); });
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
            [this] { _handleKeyboardRectangleChanged(); });
    // The application-wide signal also reports focus moving between other widgets, such as table
    // cells, which this view's own focusInEvent() and focusOutEvent() do not receive.
    connect(qApp, &QApplication::focusChanged, this, [this] { _entryFocusChanged(); });

    _scrollAnimation = new QVariantAnimation(this);
    _scrollAnimation->setDuration(100);
    // The curve starts quickly and settles slowly. A custom QEasingCurve has to end at (1, 1),
    // otherwise the animation would not arrive at its end value.
    QEasingCurve standard(QEasingCurve::BezierSpline);
    standard.addCubicBezierSegment(QPointF(0.4, 0), QPointF(0.2, 1), QPointF(1, 1));
    _scrollAnimation->setEasingCurve(standard);
    // Every animation step is an ordinary jump to an offset, so animated and direct scrolling
    // share _jumpTo().
    connect(_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _jumpTo(value.toDouble()); });

    connect(&_caretBlink, &QTimer::timeout, this, [this] { _blinkCaret(); });

    _badge = new QLabel(viewport());
    _badge->setObjectName(u"editor-a4-preparation-status"_s);
    // Clicks on the badge go through to the viewport below it, so the text under it can still be
    // reached.
    _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _styleBadge();
    _badge->hide();
    _fallbackNotice = new QLabel(u"Bu belge için kesintisiz görünüme dönülüyor. Metniniz değişmedi."_s, viewport());
    _fallbackNotice->setObjectName(u"editor-paper-layout-fallback"_s);
    _fallbackNotice->setAlignment(Qt::AlignCenter);
    _fallbackNotice->setWordWrap(true);
    _fallbackNotice->setContentsMargins(16, 16, 16, 16);
    _fallbackNotice->hide();

    // A child of the view and not of the viewport, unlike the two labels above, so it lies outside
    // the area that shows the document.
    _findRegion = new QWidget(this);
    _findRegion->setObjectName(u"creator-find-region"_s);
    _findRegion->setAutoFillBackground(true);
    _findRegion->hide();
    _findScrollBarSpacer = new QWidget(this);
    _findScrollBarSpacer->hide();
    // AlignTop puts the spacer above the vertical scroll bar in the same column, so its height
    // pushes the top of the bar down.
    addScrollBarWidget(_findScrollBarSpacer, Qt::AlignTop);

    CreatorEditorViewportAccessible::install();
    _tables = std::make_unique<CreatorEditorTables>(*this);
    _tableHost = _tables.get();
    _markNeedsBuild();
}

// The order matters: tables go first while controller, memory and listeners still work, then the
// find state and text are saved, then the listeners are removed, and the layout is disposed last.
CreatorEditorViewport::~CreatorEditorViewport()
{
    // The table views keep their unaccepted text as drafts while the view is still whole.
    _tableHost = nullptr;
    _tables.reset();
    // The focus moves while the widget goes down; this view no longer hears of it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    _actionHost->detach();
    _actions->clipboard().invalidate();
    // The panel shows the find state, which goes with the actions before the children do.
    delete std::exchange(_findRegion, nullptr);
    _findPanel = nullptr;
    _cancelEntryPreparation();
    _cancelWarmup();
    // The text is read after the tables are gone, so lastText is the document as this view finally
    // leaves it; the next view compares against it to open sections changed in between.
    EditorViewportMemory &memory = _memory();
    _actions->find().save(memory);
    memory.lastText = _controller().value().text;
    // Both listeners are removed here, since their callbacks hold this view and the controller and
    // the draft store can live on without it.
    _listenTo(nullptr, nullptr);
    editorDocumentFontMetricsEpochListenable().removeListener(_fontListener);
    _closeInputConnection();
    _layout->dispose();
}

// Moves the two subscriptions independently. An object already listened to is left alone, so
// setConfiguration() can call this every time without adding a second listener; null only
// unsubscribes. The old object must still be alive, because its listener is removed from it here.
// A listener id has meaning only while its matching pointer is set.
void CreatorEditorViewport::_listenTo(EditorDocumentController *controller, EditorPendingTableDraftStore *drafts)
{
    if (controller != _listenedController) {
        if (_listenedController)
            _listenedController->removeListener(_controllerListener);
        _listenedController = controller;
        if (controller)
            _controllerListener = controller->addListener([this] { _handleControllerChanged(); });
    }
    if (drafts != _listenedDrafts) {
        if (_listenedDrafts)
            _listenedDrafts->removeListener(_draftListener);
        _listenedDrafts = drafts;
        if (drafts)
            _draftListener = drafts->addListener([this] { _handlePendingTableDraftStoreChanged(); });
    }
}

// The old configuration is kept until the end because the later steps compare against it, and a
// controller change still needs the old controller's input state and the old memory.
void CreatorEditorViewport::setConfiguration(CreatorEditorViewportConfiguration configuration)
{
    const CreatorEditorViewportConfiguration old = std::exchange(_configuration, std::move(configuration));
    if (!_configuration.controller || !_configuration.viewportMemory)
        throw ArgumentError(u"The editor view needs a controller and a viewport memory."_s, u"configuration"_s);
    const bool newController = old.controller != _configuration.controller;
    // These are the inputs that a measured layout depends on. Colours and allowReplace are left
    // out, so changing only those lets a running A4 preparation go on. Clearing the failed key
    // lets A4 be tried again with the new inputs.
    if (newController || old.viewportMemory != _configuration.viewportMemory ||
        old.pendingTableDrafts != _configuration.pendingTableDrafts || old.paperMode != _configuration.paperMode ||
        old.textStyle != _configuration.textStyle || old.textScale != _configuration.textScale ||
        old.foldingEnabled != _configuration.foldingEnabled) {
        _cancelEntryPreparation();
        _cancelWarmup();
        _failedEntryKey.reset();
    }
    if (old.pendingTableDrafts != _configuration.pendingTableDrafts)
        _handlePendingTableDraftStoreChanged();
    if (newController) {
        // A view frozen for a transition stays frozen for the controller it froze.
        if (_inputFrozen || old.controller->inputSuspended()) {
            _inputFrozen = true;
            if (!_frozenController)
                _frozenController = old.controller;
        } else {
            _inputFrozen = _controller().inputSuspended();
            _frozenController = _inputFrozen ? &_controller() : nullptr;
        }
        // The flush comes before the reset and the new subscription below. A refusal does not stop
        // the change of controller; the message waits until after the frame, so the host is not
        // called back from inside this call.
        if (_tableHost && !_tableHost->flushTables())
            _addPostFrameCallback([this] { _showMessage(u"Tablodaki son değişiklik yeni belgeye taşınmadı."_s); });
    }
    // During a composition the switch is put off: _effectivePaperMode then keeps differing from
    // the configured mode, and _handleControllerChanged() catches up on it.
    if (old.paperMode != _configuration.paperMode && !hasActiveComposition())
        _switchPaperMode(_configuration.paperMode);
    if (newController) {
        _resetForNewController();
        // Table scroll offsets belong to the tables of the old document and would otherwise be
        // applied to whatever later uses this memory.
        old.viewportMemory->tableHorizontalOffsets->clear();
        old.viewportMemory->tableVerticalOffsets->clear();
    }
    // Subscribing comes after the reset, so the new controller's first notification meets observed
    // values that are already its own.
    _listenTo(&_controller(), _configuration.pendingTableDrafts);
    // A new controller takes this branch even when the folding setting is unchanged, because the
    // reset gave it an empty folding object that knows no rows.
    if (newController || old.foldingEnabled != _configuration.foldingEnabled) {
        if (_configuration.foldingEnabled)
            _folding->updateRows(_controller().rowList());
        else
            _folding = std::make_shared<EditorSectionFolding>();
        // The new folding object may carry the same version number as the old one. An empty value
        // equals no version, so _layoutMatchesController() stays false until the layout is
        // configured again.
        _configuredFoldingVersion.reset();
    }
    if (old.colors != _configuration.colors)
        _styleBadge();
    if (old.allowReplace != _configuration.allowReplace && _findPanel)
        _buildFindPanel();
    _markNeedsBuild();
}

// Drops what refers to rows, offsets or text of the old document: pending row scrolls, the anchor,
// the last value sent to the input method, the clipboard work and the find results.
void CreatorEditorViewport::_resetForNewController()
{
    _finishInitialPosition();
    _restoringPosition = false;
    _pendingScrollRowKey.reset();
    _scrollingRowKey.reset();
    _anchorRowKey.reset();
    _anchorDelta.reset();
    _anchorSourceOffset.reset();
    ++_scrollGeneration;
    _caretRevealScheduled = false;
    _lastSentEditingValue.reset();
    // Without this the next notification would be compared with the old document's text, announced
    // as one huge edit and used to open unrelated sections.
    _observedValue = _controller().value();
    _observedRevision = _controller().revision();
    _folding = std::make_shared<EditorSectionFolding>();
    _actions->clipboard().invalidate();
    _actions->find().controllerReplaced();
}

// The view does not own the host, so a host given here must outlive its use or be replaced first.
// Null is allowed: callers test the pointer, and the view then acts as if it had no tables.
void CreatorEditorViewport::setTableHost(CreatorEditorTableHost *host)
{
    _tableHost = host;
    _markNeedsBuild();
}

bool CreatorEditorViewport::_inputSuspended() const { return _inputFrozen || _controller().inputSuspended(); }

bool CreatorEditorViewport::_isTextComposing() const { return _controller().value().isComposing(); }

bool CreatorEditorViewport::hasActiveComposition() const
{
    return _isTextComposing() || (_tableHost && _tableHost->hasActiveComposition());
}

bool CreatorEditorViewport::hasPendingTableChanges() const
{
    const EditorPendingTableDraftStore *drafts = _ownedPendingTableDrafts();
    return (drafts && drafts->isNotEmpty()) || (_tableHost && _tableHost->hasPendingTableChanges());
}

// Without a table host there is nothing to commit, which counts as success.
bool CreatorEditorViewport::flushTableEdits() { return !_tableHost || _tableHost->flushTables(); }

// A draft store made for another controller counts as none, so drafts of a different document
// never show up as pending changes of this one.
EditorPendingTableDraftStore *CreatorEditorViewport::_ownedPendingTableDrafts() const
{
    EditorPendingTableDraftStore *drafts = _configuration.pendingTableDrafts;
    return drafts && drafts->controller() == _configuration.controller ? drafts : nullptr;
}

// Row indexes and offsets of the layout may be used for the current document only when this holds.
// A changed revision or a section folded or opened is enough to make it false.
bool CreatorEditorViewport::_layoutMatchesController() const
{
    return _layoutConfigured && _configuredController == _configuration.controller &&
           _configuredRevision == _controller().revision() && _configuredFoldingVersion == _folding->version();
}

bool CreatorEditorViewport::isPaperMode() const
{
    return dynamic_cast<const EditorPagedViewportLayout *>(_layout.get()) != nullptr;
}

void CreatorEditorViewport::_replaceLayout(std::unique_ptr<EditorCanvasLayout> layout)
{
    // The painter and the visible rows hold the old layout's paragraphs, which dispose with it.
    _painter.reset();
    // An empty list rather than null, so readers can go through the rows without a check until the
    // next build fills them.
    _visibleRows = std::make_shared<const QList<EditorRowLayout>>();
    _layout->dispose();
    _layout = std::move(layout);
}

void CreatorEditorViewport::_addPostFrameCallback(std::function<void()> callback)
{
    _frames.addPostFrameCallback(std::move(callback));
}

void CreatorEditorViewport::_showMessage(const QString &message)
{
    if (_configuration.onMessage)
        _configuration.onMessage(message);
}

// Replaces the whole text and leaves a collapsed caret. While input is suspended the request is
// dropped without an edit.
void CreatorEditorViewport::_replaceTextForAccessibility(const QString &text, int caret)
{
    if (_inputSuspended())
        return;
    _applyRejectableEdit([&] {
        _controller().applyEditingValue({.text = text, .selection = EditorTextSelection::collapsed(caret)});
    });
    _syncAfterCommand();
}

// Expects _observedValue to hold the new value already, with the previous one passed in. The early
// return spares comparing whole texts when no assistive tool listens.
void CreatorEditorViewport::_announceChange(const EditorEditingValue &old)
{
    if (!QAccessible::isActive())
        return;
    const QString &text = _observedValue.text;
    if (old.text != text) {
        // Cuts the change down to its middle. From "abcd" to "abXd" the prefix is 2 and the suffix
        // 1, so at position 2 one character, "c", is reported as replaced by "X".
        const int prefix = commonPrefixLength(old.text, text);
        const int suffix = commonSuffixLength(old.text, text, prefix);
        QAccessibleTextUpdateEvent update(this, prefix, old.text.mid(prefix, old.text.size() - prefix - suffix),
                                          text.mid(prefix, text.size() - prefix - suffix));
        QAccessible::updateAccessibility(&update);
    }
    if (old.selection != _observedValue.selection && _observedValue.selection.isValid()) {
        // The extent is the moving end of a selection: one dragged back from 8 to 3 reports the
        // cursor at 3.
        QAccessibleTextCursorEvent cursor(this, _observedValue.selection.extentOffset);
        QAccessible::updateAccessibility(&cursor);
    }
}

void CreatorEditorViewport::_handleControllerChanged()
{
    _cancelPositionRestore();
    const EditorDocumentController &controller = _controller();
    // Compared before _observedRevision is overwritten below; after that the difference would be
    // lost.
    const bool revisionChanged = _observedRevision != controller.revision();
    // A notification that changes only the selection keeps the background work, since measured
    // rows stay valid. An edit or a suspension ends it.
    if (revisionChanged || _inputSuspended()) {
        _cancelEntryPreparation();
        _cancelWarmup();
        _failedEntryKey.reset();
    }
    const EditorEditingValue old = std::exchange(_observedValue, controller.value());
    _observedRevision = controller.revision();
    _announceChange(old);
    if (old.text != _observedValue.text || revisionChanged) {
        _revealChangedText(old.text, _observedValue.text);
        _actions->find().documentChanged();
    }
    if (_configuration.foldingEnabled) {
        _folding->updateRows(controller.rowList());
        _revealSelection();
    }
    _markNeedsBuild();
    // A mode change held back by a composition goes through once it has ended.
    if (_effectivePaperMode != _configuration.paperMode) {
        // The composition is tested again inside the callback, because a new one may have begun
        // before the frame ended. The mode is also read then, so the latest configured one counts.
        _addPostFrameCallback([this] {
            if (!hasActiveComposition())
                _switchPaperMode(_configuration.paperMode);
        });
    }
    _scheduleGeometry();
    // A notification that changes neither text nor selection does not scroll, so a view the user
    // has moved away from the caret stays where it is.
    if (old.text != _observedValue.text || old.selection != _observedValue.selection) {
        _restartCaretBlink();
        _ensureCaretVisible(false);
    }
}

void CreatorEditorViewport::_handleFocusChanged()
{
    if (_inputSuspended()) {
        _closeInputConnection();
        // clearFocus() sends a focus-out event that enters this handler again. By then hasFocus()
        // is false, so it does not go any deeper.
        if (hasFocus())
            clearFocus();
        _markNeedsBuild();
        return;
    }
    const QWidget *focused = QApplication::focusWidget();
    if (_focusedByUser && focused && (focused == this || isAncestorOf(focused)))
        _cancelPositionRestore();
    if (hasFocus()) {
        _lastViewInsetBottom = QGuiApplication::inputMethod()->keyboardRectangle().height();
        _openInputConnection();
        // Focus comes before the first key: its new text's buffer is made now, not in the key.
        _controller().prepareTextReplacement();
    } else {
        _closeInputConnection();
    }
    _restartCaretBlink();
    _markNeedsBuild();
}

void CreatorEditorViewport::_handleScrollChanged()
{
    _cancelPositionRestore();
    // The new window is built before it is painted, so no stale rows show for a frame.
    if (_building)
        _markNeedsBuild();
    else
        _build();
    _scheduleGeometry();
}

void CreatorEditorViewport::_handleFontMetricsEpochChanged()
{
    _cancelEntryPreparation();
    _cancelWarmup();
    _failedEntryKey.reset();
    // The anchor is taken while the old measurements still stand. After the invalidation the row
    // heights it is computed from would be gone, and the text would shift on screen.
    _captureAnchor();
    _layout->invalidateFontMetrics();
    // Several changes before the next frame make one relayout.
    _layoutConfigured = false;
    _markNeedsBuild();
    _scheduleGeometry();
}

void CreatorEditorViewport::_handlePendingTableDraftStoreChanged()
{
    // The revision rises with every notification, while the rebuild is scheduled once per frame:
    // three changes in a row raise it by 3 and lead to one request for a build.
    ++_pendingDraftRevision;
    // A preparation measures tables with the drafts' geometry.
    _cancelEntryPreparation();
    _layoutConfigured = false;
    if (_pendingDraftRebuildScheduled)
        return;
    _pendingDraftRebuildScheduled = true;
    _addPostFrameCallback([this] {
        _pendingDraftRebuildScheduled = false;
        _markNeedsBuild();
    });
}

void CreatorEditorViewport::showEvent(QShowEvent *event)
{
    _active = true;
    // A repaint of the window asked for before this view showed draws it laid out all the same.
    _frames.buildBeforeRepaintsOf(window());
    _markNeedsBuild();
    QAbstractScrollArea::showEvent(event);
}

void CreatorEditorViewport::hideEvent(QHideEvent *event)
{
    // A hidden view measures nothing in the background.
    _active = false;
    _cancelEntryPreparation();
    _cancelWarmup();
    QAbstractScrollArea::hideEvent(event);
}

void CreatorEditorViewport::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    _markNeedsBuild();
}

void CreatorEditorViewport::focusInEvent(QFocusEvent *event)
{
    // Focus the window hands back on activation is not the user's: it keeps a position restore going.
    _focusedByUser = event->reason() != Qt::ActiveWindowFocusReason;
    QAbstractScrollArea::focusInEvent(event);
    _handleFocusChanged();
}

void CreatorEditorViewport::focusOutEvent(QFocusEvent *event)
{
    _focusedByUser = false;
    QAbstractScrollArea::focusOutEvent(event);
    _handleFocusChanged();
}

bool CreatorEditorViewport::focusNextPrevChild(bool)
{
    // Tab belongs to the document, not to the focus chain.
    return false;
}

} // namespace orvel
