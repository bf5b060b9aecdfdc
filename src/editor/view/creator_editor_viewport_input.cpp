/*
 * Connects the document to the platform's input method and scrolls the view so that a caret, a row
 * or a source offset can be seen. Input method events are turned into whole editing values for the
 * controller, and a sync after the frame reports the resulting text and caret geometry back.
 * _inputConnection and _lastSentEditingValue tell whether the platform is listening and what it
 * already knows. Reveals need a layout that matches the controller, so they run after a frame or
 * wait for a build, and _scrollGeneration lets a later request cancel a waiting caret reveal.
 */
#include "editor/view/creator_editor_viewport.h"

#include "editor/actions/editor_actions.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/folding/editor_section_folding.h"
#include "editor/viewport/editor_viewport_layout.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QStyleHints>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Space left above a revealed source offset when it is not aligned to the top: a caret at 500
// scrolls the view to 476.
constexpr double kSourceRevealContext = 24;

// The offset of a window `extent` long that keeps [low, high] at least the reveal margin inside
// it, moving as little as it can from `offset`.
double offsetRevealing(double offset, double extent, double low, double high)
{
    // The far end is tested first, so it wins when both ends lie outside. If the margin were 8, a
    // window of 100 at offset 0 and a range from 110 to 130 would give 130 - 100 + 8 = 38. The
    // result may lie outside the scroll range, so callers clamp it.
    if (high > offset + extent - CreatorEditorViewport::kRevealMargin)
        return high - extent + CreatorEditorViewport::kRevealMargin;
    if (low < offset + CreatorEditorViewport::kRevealMargin)
        return low - CreatorEditorViewport::kRevealMargin;
    return offset;
}

// What the input method is told of the text around the caret: the caret's row without the
// open composition (the platform holds that itself), and where the caret and the anchor
// stand in it.
struct SurroundingText {
    QString text;
    int cursor = 0;
    int anchor = 0;
};

SurroundingText surroundingTextOf(const EditorDocumentController &controller)
{
    const EditorEditingValue &value = controller.value();
    // An invalid selection has a negative extent and is reported as a caret at the start of the
    // document.
    const int caret = std::max(value.selection.extentOffset, 0);
    const int row = controller.rowAtOffset(caret);
    if (controller.rows().isEmpty())
        return {};
    const int start = controller.lineStarts()[row];
    QString text = controller.rows()[row].title();
    const int length = static_cast<int>(text.size());
    // Offsets into the row, with the composing text taken out before them.
    int composingStart = length;
    // Without a composition composingStart stays at the end of the row, so the mapping below
    // returns offsets unchanged.
    int composingLength = 0;
    if (value.isComposing()) {
        composingStart = std::clamp(value.composing.start - start, 0, length);
        const int composingEnd = std::clamp(value.composing.end - start, composingStart, length);
        composingLength = composingEnd - composingStart;
        text.remove(composingStart, composingLength);
    }
    // Maps a document offset into the row without its composition. In a row of 6 characters with 2
    // to 4 composing, offset 1 stays 1, 3 falls inside and becomes 2, and 6 becomes 4. An anchor
    // in another row is clamped to the near end of this one.
    const auto local = [&](int offset) {
        const int inRow = std::clamp(offset - start, 0, length);
        return inRow <= composingStart ? inRow : std::max(composingStart, inRow - composingLength);
    };
    return {text, local(caret), local(std::max(value.selection.baseOffset, 0))};
}

// The editing value an input method event leaves: the composition (or the selection) gives
// way to the committed text, then the new composition stands at the caret.
EditorEditingValue valueAfter(const QInputMethodEvent &event, const EditorEditingValue &current)
{
    QString text = current.text;
    // An open composition is replaced even if the selection stands elsewhere, since the event
    // carries its successor. Only without one does the selected text give way.
    const int start = current.isComposing() ? current.composing.start : std::max(current.selection.start(), 0);
    const int end = current.isComposing() ? current.composing.end : std::max(current.selection.end(), start);
    text.remove(start, end - start);
    int caret = start;
    // The replacement range counts from the caret after the old composition is gone. With the
    // caret at 5, a start of -3 and a length of 3 remove 2 to 5, and the commit string goes in at
    // 2.
    if (event.replacementLength() > 0 || event.replacementStart() != 0) {
        const int from = std::clamp(caret + event.replacementStart(), 0, static_cast<int>(text.size()));
        const int to = std::clamp(from + event.replacementLength(), from, static_cast<int>(text.size()));
        text.remove(from, to - from);
        caret = from;
    }
    text.insert(caret, event.commitString());
    caret += static_cast<int>(event.commitString().size());

    EditorEditingValue value{.text = text, .selection = EditorTextSelection::collapsed(caret)};
    const QString &preedit = event.preeditString();
    // Start of the caret's row, found before the preedit goes in. In "ab\ncd" with the caret at 4,
    // the newline at 2 gives 3; with no newline the search returns -1 and the row starts at 0.
    const int rowStart = static_cast<int>(text.lastIndexOf(u'\n', std::max(caret - 1, 0))) + 1;
    for (const QInputMethodEvent::Attribute &attribute : event.attributes()) {
        // The two attributes count from different places: a cursor from the start of the preedit,
        // a selection from the start of the row. The second is honoured only when nothing is being
        // composed. In "ab\ncd", start 1 and length 2 on the last row mean 4 to 6, clamped to 4 to
        // 5.
        if (attribute.type == QInputMethodEvent::Cursor && !preedit.isEmpty()) {
            value.selection = EditorTextSelection::collapsed(
                caret + std::clamp(attribute.start, 0, static_cast<int>(preedit.size())));
        } else if (attribute.type == QInputMethodEvent::Selection && preedit.isEmpty()) {
            const int length = static_cast<int>(text.size());
            value.selection = EditorTextSelection::range(std::clamp(rowStart + attribute.start, 0, length),
                                                         std::clamp(rowStart + attribute.start + attribute.length,
                                                                    0, length));
        }
    }
    if (!preedit.isEmpty()) {
        // The preedit goes in last, so the offsets above refer to text without it. With the caret
        // at 5, three composing characters take up 5 to 8, and a caret still at 5 is moved to 8.
        value.text.insert(caret, preedit);
        value.composing = {caret, caret + static_cast<int>(preedit.size())};
        if (value.selection == EditorTextSelection::collapsed(caret))
            value.selection = EditorTextSelection::collapsed(value.composing.end);
    }
    return value;
}

} // namespace

void CreatorEditorViewport::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();
    if (_inputSuspended())
        return;
    // The event is worked out on a copy of the value, so the controller sees one complete edit
    // rather than separate removals and insertions. A result equal to the current value is not
    // applied.
    const EditorEditingValue value = valueAfter(*event, _controller().value());
    if (value != _controller().value())
        _updateEditingValue(value);
}

QVariant CreatorEditorViewport::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !_inputSuspended();
    case Qt::ImReadOnly:
        return _inputSuspended();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImEnterKeyType:
        return static_cast<int>(Qt::EnterKeyReturn);
    // The rectangles are the ones _sendGeometry stored last, so a query that comes in before the
    // layout has caught up does not measure anything. The cursor rectangle covers the visible
    // composition and is the plain caret when there is none.
    case Qt::ImCursorRectangle:
        return _sentComposingRect;
    case Qt::ImAnchorRectangle:
        return _sentCaretRect;
    case Qt::ImInputItemClipRectangle:
        // In the view's own coordinates, the same space as the two stored rectangles.
        return QRectF(viewport()->geometry());
    case Qt::ImFont:
        return editorFontFor(defaultEditorTextStyle().mergedWith(_configuration.textStyle), _effectiveTextScale());
    case Qt::ImSurroundingText:
        return surroundingTextOf(_controller()).text;
    case Qt::ImCursorPosition:
        return surroundingTextOf(_controller()).cursor;
    case Qt::ImAnchorPosition:
        return surroundingTextOf(_controller()).anchor;
    // Cursor and anchor are both limited to the caret's row, so a selection over several rows
    // yields only its part in that row.
    case Qt::ImCurrentSelection: {
        const SurroundingText around = surroundingTextOf(_controller());
        return around.text.mid(std::min(around.cursor, around.anchor), std::abs(around.cursor - around.anchor));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void CreatorEditorViewport::_updateEditingValue(const EditorEditingValue &value, std::optional<EditorTextRange> replaced)
{
    if (_inputSuspended())
        return;
    // The platform has this value already; the next sync sends only what the controller
    // made of it.
    _lastSentEditingValue = value;
    // Text hidden in a folded section is typed into like any other: the controller's change
    // opens the section.
    if (!_applyRejectableEdit([&] { _controller().applyEditingValue(value, _configuration.richText, replaced); }))
        _markNeedsBuild();
    // Both run after the frame, so the caret is looked up once the layout has had a chance to
    // follow the edit.
    _scheduleGeometry();
    _ensureCaretVisible(false);
}

bool CreatorEditorViewport::_applyRejectableEdit(const std::function<void()> &edit)
{
    return _actions->commands().applyRejectableEdit(edit);
}

void CreatorEditorViewport::_syncAfterCommand() { _actions->commands().syncAfterCommand(); }

void CreatorEditorViewport::requestKeyboard()
{
    // While input is suspended a request has the opposite effect: the connection is closed and the
    // focus is given up.
    if (_inputSuspended()) {
        _closeInputConnection();
        if (hasFocus())
            clearFocus();
        return;
    }
    // A widget that already has the focus gets no new focus event from setFocus, so the connection
    // has to be opened directly.
    if (hasFocus())
        _openInputConnection();
    else
        setFocus(Qt::OtherFocusReason);
}

// Holds the request until the configured initial position is reached or given up, so that the
// keyboard does not come up in the middle of that scroll. With no such position, or once it is
// done, the request goes through at once.
void CreatorEditorViewport::requestKeyboardWhenPositioned()
{
    if (_initialPositionDone || !_configuration.initialPosition) {
        requestKeyboard();
        return;
    }
    _keyboardWhenPositioned = true;
}

void CreatorEditorViewport::_finishInitialPosition()
{
    _initialPositionDone = true;
    // The flag is cleared as it is read, so a held request is carried out once even though this
    // method also runs on each cancelled restore.
    if (std::exchange(_keyboardWhenPositioned, false))
        requestKeyboard();
}

// An open connection alone is not enough: once another object has the focus, calls to the input
// method would concern that object.
bool CreatorEditorViewport::_isCurrentConnection() const
{
    return _inputConnection && QGuiApplication::focusObject() == this;
}

void CreatorEditorViewport::_openInputConnection()
{
    if (_inputSuspended() || !hasFocus())
        return;
    // A connection already in use is kept with its state; the keyboard is only shown again, in
    // case it was hidden.
    if (_isCurrentConnection()) {
        QGuiApplication::inputMethod()->show();
        _scheduleGeometry();
        return;
    }
    // The serial ties the callback to this opening. If the connection is closed and opened again
    // before the frame ends, the callback of serial 4 finds 5 and leaves the work to the newer
    // one.
    const int connection = ++_connectionSerial;
    _inputConnection = connection;
    _lastSentEditingValue.reset();
    _addPostFrameCallback([this, connection] {
        if (_inputConnection != connection || !_isCurrentConnection())
            return;
        _syncTextInput(true);
        QGuiApplication::inputMethod()->show();
    });
}

void CreatorEditorViewport::_closeInputConnection()
{
    if (!_inputConnection)
        return;
    // The state is cleared before the platform is called, so whatever it asks during the calls
    // below already finds the connection closed.
    _inputConnection.reset();
    _lastSentEditingValue.reset();
    if (QGuiApplication::focusObject() == this) {
        // The platform drops a composition it still holds, and hears that input is off.
        QGuiApplication::inputMethod()->reset();
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

void CreatorEditorViewport::_syncTextInput(bool forceState)
{
    if (!_isCurrentConnection())
        return;
    // Geometry is sent even when the text has not changed, because scrolling alone moves the caret
    // on screen.
    _sendGeometry();
    const EditorEditingValue &value = _controller().value();
    if (!forceState && _lastSentEditingValue == value)
        return;
    QInputMethod *inputMethod = QGuiApplication::inputMethod();
    // A composition the controller did not take must end on the platform's side too.
    if (_lastSentEditingValue && _lastSentEditingValue->isComposing() && !value.isComposing())
        inputMethod->reset();
    // Makes the platform ask again for the text and the positions. The value is recorded
    // afterwards, so the next unforced sync with the same value stops early.
    inputMethod->update(Qt::ImQueryInput);
    _lastSentEditingValue = value;
}

void CreatorEditorViewport::_scheduleGeometry()
{
    if (_geometryScheduled)
        return;
    _geometryScheduled = true;
    _addPostFrameCallback([this] {
        // Requests within one frame share a single sync. The flag falls before the sync runs, so a
        // request made during it gets a frame of its own.
        _geometryScheduled = false;
        if (_isCurrentConnection())
            _syncTextInput();
    });
}

void CreatorEditorViewport::_sendGeometry()
{
    // A layout that lags behind the controller would give a caret for other text, so the stored
    // rectangles stay as they were until a later sync.
    if (viewport()->size().isEmpty() || !_layoutMatchesController())
        return;
    const EditorTextSelection &selection = _controller().value().selection;
    if (selection.isValid()) {
        const QRectF caret = _layout->getCaretRect({selection.extentOffset, selection.affinity})
                                 .translated(-_horizontalOffset, -_verticalOffset);
        // The viewport's position turns its coordinates into the view's. A caret at canvas y 430,
        // scrolled by 400 in a viewport that starts 40 down, is reported at 70.
        const QPointF region = viewport()->pos();
        _sentCaretRect = caret.translated(region);
        _sentComposingRect = _composingRect(caret).translated(region);
    }
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImAnchorRectangle |
                                           Qt::ImInputItemClipRectangle);
}

// Unites the boxes of the composing text over the visible rows, in viewport coordinates like the
// caret passed in. If no part of it is visible, the caret rectangle takes its place.
QRectF CreatorEditorViewport::_composingRect(const QRectF &caretRect) const
{
    const EditorEditingValue &value = _controller().value();
    if (!value.isComposing())
        return caretRect;
    QRectF united;
    for (const EditorRowLayout &row : *_visibleRows) {
        const int lineStart = _layout->lineStarts()[row.index];
        const int length = static_cast<int>(row.painter->plainText().size());
        // The part of the composition inside this row. A composition from 95 to 105 covers 0 to 5
        // of a row that starts at 100; for a row it does not reach, start is not below end and the
        // row is skipped.
        const int start = std::max(value.composing.start - lineStart, 0);
        const int end = std::min(length, value.composing.end - lineStart);
        if (start >= end)
            continue;
        for (const EditorTextBox &box : row.painter->boxesForRange(start, end)) {
            QRectF rect = box.rect.translated(row.textLeft, row.textTop);
            if (row.clipRect)
                rect = rect.intersected(*row.clipRect);
            if (rect.isEmpty())
                continue;
            united = united.united(rect.translated(-_horizontalOffset, -_verticalOffset));
        }
    }
    return united.isNull() ? caretRect : united;
}

void CreatorEditorViewport::_ensureCaretVisible(bool animate)
{
    if (_caretRevealScheduled || !hasFocus())
        return;
    // The callback remembers this number, and any later increase makes it give up without
    // scrolling.
    const int generation = ++_scrollGeneration;
    _caretRevealScheduled = true;
    _addPostFrameCallback([this, generation, animate] {
        // A row scroll or a section toggle that came later wins.
        if (_scrollGeneration != generation)
            return;
        // Cleared before the retry below, which would otherwise return at once because a reveal
        // still seemed to be waiting.
        _caretRevealScheduled = false;
        const EditorTextSelection &selection = _controller().value().selection;
        if (!selection.isValid() || !_scrollAttached)
            return;
        // The text is ahead of the layout, so a build is requested and the reveal tries again
        // after the next frame.
        if (!_layoutMatchesController()) {
            _markNeedsBuild();
            _ensureCaretVisible(animate);
            return;
        }
        QRectF caret;
        // The caret is looked up again on each pass, because measuring rows can move it. The last
        // rectangle found is then used for the horizontal reveal too.
        const double target = _settledJumpTarget([&] {
            caret = _layout->getCaretRect({selection.extentOffset, selection.affinity});
            return offsetRevealing(_verticalOffset, _viewHeight, caret.top(), caret.bottom());
        });
        _revealHorizontalCaret(caret);
        if (animate)
            _animateTo(target);
        else
            _jumpTo(target);
    });
}

void CreatorEditorViewport::_revealHorizontalCaret(const QRectF &rect)
{
    if (!isPaperMode() || !_scrollAttached)
        return;
    const double target = std::clamp(
        offsetRevealing(_horizontalOffset, viewport()->width(), rect.left(), rect.right()), 0.0, _maxHorizontalOffset);
    if (target == _horizontalOffset)
        return;
    // This offset does not go through _jumpTo, so the scroll bars, the input geometry and the
    // build have to be updated here.
    _horizontalOffset = target;
    _syncScrollBars();
    _scheduleGeometry();
    _markNeedsBuild();
}

// Until the scroll is attached its range is not known, so only the lower bound holds.
double CreatorEditorViewport::_clampScroll(double offset) const
{
    return _scrollAttached ? std::clamp(offset, 0.0, _maxVerticalOffset) : std::max(offset, 0.0);
}

void CreatorEditorViewport::_jumpTo(double offset)
{
    if (!_scrollAttached)
        return;
    const double target = _clampScroll(offset);
    // Stopping here spares the scroll bars and the scroll handler a change that did not happen,
    // for example a jump past the end when the view is already there.
    if (target == _verticalOffset)
        return;
    _verticalOffset = target;
    _syncScrollBars();
    _handleScrollChanged();
}

void CreatorEditorViewport::_animateTo(double offset)
{
    if (!_scrollAttached)
        return;
    const double target = _clampScroll(offset);
    // Stopped before the comparison, or a running animation would carry the view away from a
    // target it has just reached.
    _scrollAnimation->stop();
    if (target == _verticalOffset)
        return;
    _scrollAnimation->setStartValue(_verticalOffset);
    _scrollAnimation->setEndValue(target);
    _scrollAnimation->start();
}

void CreatorEditorViewport::_handleKeyboardRectangleChanged()
{
    if (!hasFocus())
        return;
    const double inset = QGuiApplication::inputMethod()->keyboardRectangle().height();
    // The first report has no earlier height to compare with and is only recorded. After that,
    // growing from 0 to 300 reveals the caret, while shrinking from 300 to 0 only updates the
    // geometry.
    const std::optional<double> previous = std::exchange(_lastViewInsetBottom, inset);
    _scheduleGeometry();
    // Only a keyboard that grows can cover the caret.
    if (previous && inset > *previous)
        _ensureCaretVisible(false);
}

// Scrolls at once if the layout is current, else leaves the row for the build. With alignTop the
// given fraction of the row comes to the top edge; without it the view moves only as far as needed
// to show the row. An index outside the rows scrolls nothing, though it still cancels a position
// restore.
void CreatorEditorViewport::scrollToRow(int rowIndex, bool alignTop, double intraRowFraction)
{
    _cancelPositionRestore();
    const EditorRowList &rows = _controller().rows();
    if (rowIndex < 0 || rowIndex >= rows.size())
        return;
    if (_configuration.foldingEnabled && _folding->revealRows(rowIndex, rowIndex)) {
        _markNeedsBuild();
        _scheduleGeometry();
    }
    _scrollAlignTop = alignTop;
    // NaN and infinities become 0, since clamp alone would let a NaN through into the scroll
    // target.
    _scrollIntraRowFraction = std::isfinite(intraRowFraction) ? std::clamp(intraRowFraction, 0.0, 1.0) : 0.0;
    // A caret reveal still waiting would undo the row scroll.
    ++_scrollGeneration;
    // The outdated callback returns before it reaches its own reset of this flag. Left set, it
    // would block each later caret reveal.
    _caretRevealScheduled = false;
    _pendingScrollRowKey.reset();
    _scrollingRowKey.reset();
    if (_layoutMatchesController() && _scrollAttached) {
        _scrollToRowNow(rowIndex);
        return;
    }
    // The key is stored rather than the index, because rows may be added or removed above this one
    // before the build picks it up.
    _pendingScrollRowKey = rows[rowIndex].key();
    _markNeedsBuild();
}

// Expects an attached scroll and a layout that matches the controller. Heights may be estimates
// until a row is laid out, so the rows concerned are measured first and the target is worked out
// only if that left the total height unchanged.
void CreatorEditorViewport::_scrollToRowNow(int rowIndex)
{
    const double totalBefore = _layout->totalHeight();
    // With top alignment the rows below the target fill the view, so a whole window is measured
    // from the row's top and not just the row itself.
    if (_scrollAlignTop)
        _layout->measureRange(_layout->rowTop(rowIndex), _viewHeight);
    _layout->layoutRow(rowIndex);
    // The rows it laid out moved the content; the scroll waits for a layout that holds still.
    if (std::abs(_layout->totalHeight() - totalBefore) > 0.01) {
        _pendingScrollRowKey = _layout->rows()[rowIndex].key();
        _markNeedsBuild();
        return;
    }
    const double top = _layout->rowTop(rowIndex);
    const double height = _layout->layoutRow(rowIndex).height;
    const double offset = _verticalOffset;
    // For a row from 900 to 940 and a view of 600 at offset 200, alignment with a fraction of 0.5
    // gives 920, and plain revealing gives 940 - 600 = 340. A row already in full view leaves the
    // offset as it is.
    double target = offset;
    if (_scrollAlignTop)
        target = top + height * _scrollIntraRowFraction;
    else if (top + height > offset + _viewHeight)
        target = top + height - _viewHeight;
    else if (top < offset)
        target = top;
    _jumpTo(target);
    _restoringPosition = false;
    // The measurement above may have taken other rows' paragraphs; the window takes its own again.
    _markNeedsBuild();
}

void CreatorEditorViewport::_cancelPositionRestore()
{
    // Runs even when no restore is under way, so a held keyboard request is let go by any press or
    // row scroll.
    _finishInitialPosition();
    // The pending keys may also belong to an ordinary row scroll, which must survive this call.
    // They are dropped only when a restore set them going.
    if (!_restoringPosition)
        return;
    _restoringPosition = false;
    _pendingScrollRowKey.reset();
    _scrollingRowKey.reset();
}

void CreatorEditorViewport::_revealSourceOffset(int offset, bool alignTop)
{
    const EditorDocumentController *controller = &_controller();
    const int revision = controller->revision();
    _addPostFrameCallback([this, controller, revision, offset, alignTop] {
        // The address is compared before the captured pointer is used, so a controller that has
        // been replaced is never read. If the revision has moved on, the offset may mean other
        // text and the reveal is dropped, not retried.
        if (&_controller() != controller || controller->revision() != revision || !_layoutMatchesController())
            return;
        QRectF caret;
        const double target = _settledJumpTarget([&] {
            caret = _layout->getCaretRect({offset, EditorTextAffinity::downstream});
            return alignTop ? caret.top() : std::max(0.0, caret.top() - kSourceRevealContext);
        });
        _revealHorizontalCaret(caret);
        _jumpTo(target);
    });
}

// Finds where a jump will end once the rows it shows have real heights. If a first window at 1000
// turns out to hold rows above the target that are 80 taller than estimated, the target becomes
// 1080 and that window is measured in turn. The callback must work from the current layout each
// time, as it is called again after each change.
double CreatorEditorViewport::_settledJumpTarget(const std::function<double()> &target)
{
    // The window the jump will show, clamped as the build will clamp it.
    const auto window = [&] { return std::clamp(target(), 0.0, _layoutCanvasHeight() - _viewHeight); };
    double offset = window();
    // Each pass that changes a height has measured rows that were estimated; the window
    // holds still after a pass or two, and the limit only guards a pathological document.
    bool measured = false;
    for (int pass = 0; pass < kJumpSettlePasses && _layout->settleRange(offset, _viewHeight); ++pass) {
        measured = true;
        offset = window();
    }
    // The jump is clamped to the scroll range, which must already count the measured rows.
    if (measured) {
        // Without new ranges, _jumpTo would clamp a target near the end of the document to the
        // old, possibly shorter, scroll range.
        _canvasHeight = _layoutCanvasHeight();
        _updateScrollRanges(_canvasWidth, _canvasHeight);
    }
    return offset;
}

void CreatorEditorViewport::_setSelection(const EditorTextSelection &selection, bool clearComposing)
{
    _actions->caret().setSelection(selection, clearComposing);
}

void CreatorEditorViewport::_restartCaretBlink()
{
    // Starts with the caret shown, so it does not vanish just after a change that restarts the
    // blinking.
    _caretBlinkOn = true;
    // The flash time is a full on and off cycle, so each phase lasts half of it: 1000 ms gives a
    // tick every 500 ms. At 0 or below the caret stays on without blinking.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        _caretBlink.start(flashTime / 2);
    else
        _caretBlink.stop();
}

void CreatorEditorViewport::_blinkCaret()
{
    _caretBlinkOn = !_caretBlinkOn;
    if (!_painter || !_painter->fields().caretRect)
        return;
    // The painter is replaced by one with the same fields except showCaret, so a blink needs no
    // new layout or build. The fields are copied out first, because emplace destroys the old
    // painter.
    detail::CreatorEditorPainterFields fields = _painter->fields();
    fields.showCaret = hasFocus() && _caretBlinkOn;
    _painter.emplace(std::move(fields));
    const QRectF caret = _painter->fields().caretRect->translated(-_horizontalOffset, -_verticalOffset);
    // Only the caret's area is repainted, in viewport coordinates and 2 pixels larger on each
    // side.
    viewport()->update(caret.toAlignedRect().adjusted(-2, -2, 2, 2));
}

} // namespace orvel
