/*
 * Turns mouse and touch events into selection changes, to-do toggles and taps on embedded tables.
 * Event positions are moved into canvas coordinates and passed to shared down, move and up
 * handlers, which keep the pressed box, the pressed point and the mouse drag base from one event
 * to the next. A mouse press sets the selection at once and a drag extends it from the pressed
 * offset, while touch points also go to _touch in viewport coordinates. The pointer and tap
 * handlers return early while gestures are blocked, so no press state is recorded then.
 */
#include "editor/view/creator_editor_viewport.h"

#include "editor/cells/editor_cell_editable.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_grid.h"

#include <QAbstractButton>
#include <QLineF>
#include <QMouseEvent>
#include <QTouchEvent>
#include <algorithm>

namespace orvel {
namespace {

// Measured as straight-line distance on the canvas: a pointer that goes from (10, 10) to (12, 12)
// has moved about 2.8 and is still a tap, while (13, 11) is about 3.2 away and counts as a drag.
constexpr double kDragThreshold = 3;
constexpr double kTodoHitMargin = 6;

} // namespace

// Scrolled down by 400, a press at viewport y 30 lands at canvas y 430. Layout queries take canvas
// points, whereas child widget lookups take viewport points.
QPointF CreatorEditorViewport::_canvasPoint(QPointF viewportPoint) const
{
    return viewportPoint + QPointF(_horizontalOffset, _verticalOffset);
}

// Without a configured layout no point can be mapped, so the current caret stands in, with a
// negative extent raised to 0.
EditorTextPosition CreatorEditorViewport::_positionForPoint(QPointF point)
{
    if (!_layoutConfigured)
        return {std::max(_controller().value().selection.extentOffset, 0)};
    return _layout->getPositionForOffset(point);
}

// Gives the row whose enlarged to-do box holds the canvas point. Press, release and tap handling
// all ask here, so they agree on what counts as a hit.
std::optional<int> CreatorEditorViewport::_checkboxIndexAt(QPointF point)
{
    if (!_layoutConfigured || _layout->rows().isEmpty())
        return std::nullopt;
    const int index = _layout->indexAtY(point.y());
    // A point above or below the rows may give an index that names no row, and layoutRow must not
    // be asked for one.
    if (index < 0 || index >= _layout->rows().size())
        return std::nullopt;
    const EditorRowLayout row = _layout->layoutRow(index);
    if (!row.checkboxRect)
        return std::nullopt;
    // The box grows by a margin for a finger, but never past its row or into its text.
    const QRectF box = *row.checkboxRect;
    // For a box from x 4 to 20 with text at 24, the hit area runs from 0 to 22: the left side
    // stops at the canvas edge and the right side 2 short of the text. In a row from y 100 to 124,
    // a box from 104 to 120 is hit over the whole row height.
    const QRectF hit(QPointF(std::max(0.0, box.left() - kTodoHitMargin), std::max(row.top, box.top() - kTodoHitMargin)),
                     QPointF(std::min(row.textLeft - 2, box.right() + kTodoHitMargin),
                             std::min(row.top + row.height, box.bottom() + kTodoHitMargin)));
    if (hit.contains(point))
        return index;
    return std::nullopt;
}

void CreatorEditorViewport::mousePressEvent(QMouseEvent *event) { _handleMousePress(*event, false); }

void CreatorEditorViewport::mouseDoubleClickEvent(QMouseEvent *event) { _handleMousePress(*event, true); }

// Qt sends a double click in place of the second press, so both events must set up the same
// pointer state here before they select a caret position or a word.
void CreatorEditorViewport::_handleMousePress(QMouseEvent &event, bool secondClick)
{
    event.accept();
    const QPointF point = _canvasPoint(event.position());
    const bool primary = event.button() == Qt::LeftButton;
    _handlePointerDown(point, primary);
    if (!primary)
        return;
    // A mouse acts on the press itself; a finger only on its release.
    if (secondClick)
        _onDoubleTapDown(point);
    else
        _activateTextTap(point, event.modifiers().testFlag(Qt::ShiftModifier));
}

void CreatorEditorViewport::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Moves with no left button held still reach the handler, but they cannot extend the
    // selection.
    _handlePointerMove(_canvasPoint(event->position()), event->buttons().testFlag(Qt::LeftButton));
}

void CreatorEditorViewport::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    _handlePointerUp(_canvasPoint(event->position()), true);
}

bool CreatorEditorViewport::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        touch->accept();
        if (touch->points().isEmpty())
            return true;
        // Only the first touch point is followed; further fingers have no effect of their own
        // here.
        const QPointF local = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin && _buttonAt(local)) {
            // A button over the canvas takes the finger as a click: a touch nobody accepts
            // reaches it as mouse events.
            touch->ignore();
            return false;
        }
        const QPointF point = _canvasPoint(local);
        if (event->type() == QEvent::TouchBegin) {
            // The handler gets the canvas point, while _touch gets the viewport point, which does
            // not shift when the content scrolls under the finger.
            _handlePointerDown(point, false);
            if (!_gesturesBlocked())
                _touch.press(local);
        } else if (event->type() == QEvent::TouchUpdate) {
            _handlePointerMove(point, false);
            _touch.move(local);
        } else if (event->type() == QEvent::TouchEnd) {
            // By the time _touch sees the release, the box has been toggled if it was hit and the
            // press state is cleared.
            _handlePointerUp(point, false);
            _touch.release(local);
        } else {
            _handlePointerUp(point, false);
            _touch.cancel();
        }
        return true;
    }
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

// childAt gives the deepest child, which may sit inside a button, so the search climbs through the
// parents until it reaches the viewport.
bool CreatorEditorViewport::_buttonAt(QPointF viewportPoint) const
{
    for (QWidget *widget = viewport()->childAt(viewportPoint.toPoint()); widget && widget != viewport();
         widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(widget))
            return true;
    }
    return false;
}

void CreatorEditorViewport::_handlePointerDown(QPointF point, bool primaryMouse)
{
    if (_gesturesBlocked())
        return;
    // The user's press takes over from a position restore that is still under way. This also
    // releases a keyboard request that was waiting for the initial position.
    _cancelPositionRestore();
    _pointerDownPosition = point;
    _pointerMoved = false;
    _pressedCheckboxRow = _checkboxIndexAt(point);
    if (!primaryMouse)
        return;
    _mouseDownPosition = point;
    _mouseDragging = false;
    // The document offset is kept, not the point, so a drag goes on selecting from the same
    // character even if the content scrolls meanwhile.
    _mouseDragBase = _positionForPoint(point);
}

void CreatorEditorViewport::_handlePointerMove(QPointF point, bool primaryMouse)
{
    if (_gesturesBlocked())
        return;
    // This test serves fingers as well as the mouse. Once the threshold is passed the pressed box
    // is dropped for good, so coming back to it before the release toggles nothing.
    if (_pointerDownPosition && QLineF(*_pointerDownPosition, point).length() > kDragThreshold) {
        _pointerMoved = true;
        _pressedCheckboxRow.reset();
    }
    if (!primaryMouse || !_mouseDragBase || !_mouseDownPosition)
        return;
    const double distance = QLineF(*_mouseDownPosition, point).length();
    if (distance > kDragThreshold) {
        _pointerMoved = true;
        _pressedCheckboxRow.reset();
    }
    // The threshold only delays the start of a drag. After that, moves close to the pressed point
    // still update the selection, so it can shrink back to nothing.
    if (!_mouseDragging && distance < kDragThreshold)
        return;
    _mouseDragging = true;
    setFocus(Qt::MouseFocusReason);
    _setSelection({_mouseDragBase->offset, _positionForPoint(point).offset, EditorTextAffinity::downstream, true});
}

void CreatorEditorViewport::_handlePointerUp(QPointF point, bool mouse)
{
    if (_gesturesBlocked())
        return;
    // A to-do toggles when the press and the release both land on its box without a drag.
    if (_pressedCheckboxRow && !_pointerMoved && _checkboxIndexAt(point) == _pressedCheckboxRow)
        _controller().toggleTodo(*_pressedCheckboxRow);
    // The press state is cleared whether or not a box was toggled, so that nothing carries over
    // into the next press.
    _pressedCheckboxRow.reset();
    _pointerDownPosition.reset();
    _pointerMoved = false;
    if (mouse) {
        _mouseDragBase.reset();
        _mouseDownPosition.reset();
        _mouseDragging = false;
    }
    // A prepared A4 layout waits for the pointer to let go.
    if (_preparedPagedLayout)
        _markNeedsBuild();
}

bool CreatorEditorViewport::_tapTableAt(QPointF viewportPoint)
{
    // The view takes every finger on its canvas so that a drag scrolls the document even over a
    // table; a tap still belongs to the cell under it.
    if (_gesturesBlocked())
        return false;
    // The walk goes from the deepest widget outwards, so a cell editor nested in a grid gets the
    // tap before the grid does. The point is mapped anew for each widget, as each tapAt takes its
    // own coordinates.
    for (QWidget *widget = viewport()->childAt(viewportPoint.toPoint()); widget && widget != viewport();
         widget = widget->parentWidget()) {
        const QPointF local = widget->mapFrom(viewport(), viewportPoint);
        if (auto *editor = qobject_cast<EditorCellEditable *>(widget)) {
            editor->tapAt(local);
            return true;
        }
        if (auto *grid = qobject_cast<EditorTableGrid *>(widget)) {
            grid->tapAt(local);
            return true;
        }
        if (auto *surface = qobject_cast<EditorPagedTableSurface *>(widget)) {
            surface->tapAt(local);
            return true;
        }
    }
    return false;
}

void CreatorEditorViewport::_activateTextTap(QPointF point, bool shift)
{
    if (_gesturesBlocked())
        return;
    // A tap on a box leaves the selection alone and opens no keyboard. The toggle itself belongs
    // to the release in _handlePointerUp.
    _pressedCheckboxRow = _checkboxIndexAt(point);
    if (_pressedCheckboxRow)
        return;
    const EditorTextPosition position = _positionForPoint(point);
    const EditorTextSelection &current = _controller().value().selection;
    // With a selection from 10 to 15, a shift click at 30 keeps the base and selects 10 to 30;
    // without shift the caret just moves to 30.
    const EditorTextSelection extended{current.baseOffset, position.offset, EditorTextAffinity::downstream, true};
    _setSelection(shift && current.isValid() ? extended
                                             : EditorTextSelection::collapsed(position.offset, position.affinity),
                  true);
    requestKeyboard();
}

// Needs a configured layout, which both callers check first. For a row that starts at 100 and a
// point at offset 107, the painter is asked about local offset 7; a word at 6 to 11 in the row
// comes back as 106 to 111.
EditorTextRange CreatorEditorViewport::_wordAt(QPointF point)
{
    const int offset = _positionForPoint(point).offset;
    const int row = _controller().rowAtOffset(offset);
    const int start = _controller().lineStarts()[row];
    const EditorRowLayout layout = _layout->layoutRow(row);
    const int local = std::clamp(offset - start, 0, static_cast<int>(layout.painter->plainText().size()));
    const EditorTextRange word = layout.painter->wordBoundary({local});
    return {start + word.start, start + word.end};
}

void CreatorEditorViewport::_onDoubleTapDown(QPointF point)
{
    if (_gesturesBlocked())
        return;
    // Forgetting the box here means that the release after a double click does not toggle it a
    // second time.
    _pressedCheckboxRow.reset();
    if (!_layoutConfigured || _checkboxIndexAt(point))
        return;
    const EditorTextRange word = _wordAt(point);
    _setSelection(EditorTextSelection::range(word.start, word.end), true);
    requestKeyboard();
}

void CreatorEditorViewport::_onLongPressStart(QPointF point)
{
    if (_gesturesBlocked())
        return;
    _pressedCheckboxRow.reset();
    if (!_layoutConfigured || _checkboxIndexAt(point))
        return;
    const EditorTextRange word = _wordAt(point);
    // The word and the pressed offset are kept for the moves that follow. Which end of the word
    // stays fixed is left open until the first move shows a direction.
    _longPressWord = word;
    _longPressOrigin = _positionForPoint(point).offset;
    _longPressBase.reset();
    _setSelection(EditorTextSelection::range(word.start, word.end), true);
    requestKeyboard();
}

void CreatorEditorViewport::_onLongPressMoveUpdate(QPointF point)
{
    if (_gesturesBlocked() || !_longPressWord || !_longPressOrigin)
        return;
    const int offset = _positionForPoint(point).offset;
    // The pressed word stays selected: the selection grows from its far edge.
    if (!_longPressBase)
        _longPressBase = offset < *_longPressOrigin ? _longPressWord->end : _longPressWord->start;
    // For a word from 20 to 25 pressed at 22, a first move to 30 fixes the base at 20 and selects
    // 20 to 30, while a first move to 10 fixes it at 25 and selects back from 25 to 10.
    _setSelection({*_longPressBase, offset, EditorTextAffinity::downstream, true});
}

void CreatorEditorViewport::_onLongPressEnd()
{
    if (_gesturesBlocked())
        return;
    // With these cleared, a late move update returns without touching the selection.
    _longPressWord.reset();
    _longPressOrigin.reset();
    _longPressBase.reset();
    if (_preparedPagedLayout)
        _markNeedsBuild();
}

void CreatorEditorViewport::_onTapCancel() { _pressedCheckboxRow.reset(); }

// With a vertical offset of 200, a finger that moves down by 15 scrolls to 185. The horizontal
// part runs in paper mode only and updates the scroll bars itself, because _jumpTo handles just
// the vertical offset.
void CreatorEditorViewport::_dragContent(QPointF moved)
{
    // The content follows the finger: moving it down shows what lies above.
    if (moved.x() != 0 && isPaperMode()) {
        _horizontalOffset = std::clamp(_horizontalOffset - moved.x(), 0.0, _maxHorizontalOffset);
        _syncScrollBars();
        _handleScrollChanged();
    }
    _jumpTo(_verticalOffset - moved.y());
}

} // namespace orvel
