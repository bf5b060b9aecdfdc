/*
 * Turns caret commands into a new selection over the controller's row titles. A move checks that
 * it may act, works out a target offset in one row or a neighbouring one, and ends in
 * setSelection, which hands the change to the controller, sends the geometry and reveals the
 * caret. Vertical moves share a remembered x, which character and word moves clear. The offset
 * helpers use the host's controller without a null test, so whoever calls them must have made sure
 * there is one.
 */
#include "editor/actions/editor_caret_movement.h"

#include "editor/actions/editor_action_host.h"
#include "editor/actions/editor_editing_commands.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_text_algorithms.h"
#include "editor/viewport/editor_canvas_layout.h"
#include "editor/viewport/editor_paged_viewport_layout.h"

#include <algorithm>

namespace orvel {
namespace {

// Where a row starts and how long its title is.
struct CaretRowSpan {
    int index = 0;
    int start = 0;
    int length = 0;
};

// The index goes into both lists unchecked, so the offset has to map to an existing row. With
// titles "ab" and "cde", offset 4 gives index 1, start 3 and length 3.
CaretRowSpan caretRowSpanAt(const EditorDocumentController &controller, int offset)
{
    const int index = controller.rowAtOffset(offset);
    return {index, controller.lineStarts()[index], static_cast<int>(controller.rows()[index].title().size())};
}

int rowEndOffset(const EditorDocumentController &controller, int index)
{
    return controller.lineStarts()[index] + static_cast<int>(controller.rows()[index].title().size());
}

// The base stays put while the extent travels, so repeated extending moves can shrink a selection
// and grow it again on the base's other side.
EditorTextSelection extendedTo(const EditorTextSelection &selection, int extent, EditorTextAffinity affinity)
{
    return {selection.baseOffset, extent, affinity, true};
}

} // namespace

void EditorCaretMovement::setSelection(const EditorTextSelection &selection, bool clearComposing)
{
    EditorDocumentController *const controller = _host.controller();
    if (!controller || _host.inputSuspended() || !selection.isValid() || selection == controller->value().selection)
        return;
    if (clearComposing && controller->value().isComposing()) {
        EditorEditingValue value = controller->value();
        value.selection = selection;
        value.composing = EditorTextRange::empty();
        _commands.applyRejectableEdit([&] { controller->applyEditingValue(value); });
    } else {
        controller->setSelection(selection);
    }
    _host.scheduleGeometry();
    _host.ensureCaretVisible(true);
}

void EditorCaretMovement::moveCaret(bool extend, bool forward, bool byWord)
{
    const std::optional<EditorTextSelection> current = _movableSelection();
    if (!current)
        return;
    const EditorTextSelection &selection = *current;
    const int extent = selection.extentOffset;
    // A plain move drops this target when text is selected and collapses to the edge in its
    // direction: with 2 to 6 selected, forward gives 6 and backward 2, by word or not.
    const int target = byWord ? moveByWord(extent, forward) : _graphemeStep(extent, forward);
    EditorTextSelection moved;
    if (extend)
        moved = extendedTo(selection, target, EditorTextAffinity::downstream);
    else if (!selection.isCollapsed())
        moved = EditorTextSelection::collapsed(forward ? selection.end() : selection.start());
    else
        moved = EditorTextSelection::collapsed(target);
    setSelection(moved, !extend);
    _verticalCaretX.reset();
}

int EditorCaretMovement::moveByWord(int offset, bool forward) const
{
    const EditorDocumentController &controller = *_host.controller();
    const CaretRowSpan row = caretRowSpanAt(controller, offset);
    const QString &title = controller.rows()[row.index].title();
    const QList<int> boundaries = graphemeBoundaries(title);
    const int local = std::clamp(offset - row.start, 0, row.length);
    const int rowCount = static_cast<int>(controller.rows().size());
    if (forward) {
        const int stop = nextWordStop(title, boundaries, local);
        // With titles "one two" and "three", a stop at local 7 is row 0's end, so the result is 8,
        // where row 1 starts; in the last row the stop itself is returned.
        if (stop == row.length && row.index + 1 < rowCount)
            return controller.lineStarts()[row.index + 1];
        return row.start + stop;
    }
    const int stop = previousWordStop(title, boundaries, local);
    if (stop == 0 && row.index > 0)
        return rowEndOffset(controller, row.index - 1);
    return row.start + stop;
}

void EditorCaretMovement::moveLineBoundary(bool toEnd, bool extend)
{
    const std::optional<EditorTextSelection> selection = _movableSelection();
    if (!selection)
        return;
    // Measured from the extent, so in a selection over several rows the row holding the moving end
    // counts.
    const CaretRowSpan row = caretRowSpanAt(*_host.controller(), selection->extentOffset);
    _moveExtent(row.start + (toEnd ? row.length : 0), extend);
}

void EditorCaretMovement::moveDocumentBoundary(bool toEnd, bool extend)
{
    EditorDocumentController *const controller = _host.controller();
    // _movableSelection is not used because a collapsed jump needs no valid selection to start
    // from.
    if (!controller || _host.hasActiveComposition())
        return;
    _moveExtent(toEnd ? static_cast<int>(controller->value().text.size()) : 0, extend);
}

void EditorCaretMovement::moveVertical(bool down, bool extend)
{
    const std::optional<EditorTextSelection> selection = _movableSelection();
    if (!selection)
        return;
    EditorCanvasLayout &layout = _host.layout();
    const EditorTextPosition extent{selection->extentOffset, selection->affinity};
    const QRectF caret = layout.getCaretRect(extent);
    // Taken once per run, so crossing a short line does not pull the following moves to that
    // line's end.
    if (!_verticalCaretX)
        _verticalCaretX = caret.center().x();
    if (auto *const paged = dynamic_cast<EditorPagedViewportLayout *>(&layout); paged) {
        const EditorTextPosition moved = paged->moveVertical(extent, down, *_verticalCaretX);
        _moveExtent(moved.offset, extend, moved.affinity);
        return;
    }
    _moveExtent(_continuousVerticalTarget(extent.offset, caret.center().y(), down), extend);
}

void EditorCaretMovement::selectAll()
{
    EditorDocumentController *const controller = _host.controller();
    if (!controller || _host.inputSuspended())
        return;
    setSelection(EditorTextSelection::range(0, static_cast<int>(controller->value().text.size())));
}

std::optional<EditorTextSelection> EditorCaretMovement::_movableSelection() const
{
    const EditorDocumentController *const controller = _host.controller();
    if (!controller || _host.hasActiveComposition() || !controller->value().selection.isValid())
        return std::nullopt;
    return controller->value().selection;
}

int EditorCaretMovement::_graphemeStep(int offset, bool forward) const
{
    const EditorDocumentController &controller = *_host.controller();
    const CaretRowSpan row = caretRowSpanAt(controller, offset);
    const int local = std::clamp(offset - row.start, 0, row.length);
    // A row break is a cluster of its own, so a step never has to look past its row.
    if (forward && local == row.length)
        return row.index + 1 < controller.rows().size() ? controller.lineStarts()[row.index + 1] : row.start + local;
    if (!forward && local == 0)
        return std::max(row.start - 1, 0);
    const QList<int> boundaries = graphemeBoundaries(controller.rows()[row.index].title());
    // Relies on sorted boundaries that include 0 and the title's length; the returns above leave a
    // neighbour on the side asked for. With boundaries 0, 1, 3, 4, local 1 steps forward to 3, and
    // local 2, inside a cluster, goes on to 3 or back to 1.
    if (forward)
        return row.start + *std::upper_bound(boundaries.begin(), boundaries.end(), local);
    return row.start + *(std::lower_bound(boundaries.begin(), boundaries.end(), local) - 1);
}

int EditorCaretMovement::_continuousVerticalTarget(int extent, double caretCentreY, bool down) const
{
    EditorCanvasLayout &layout = _host.layout();
    const EditorRowLayout row = layout.layoutRow(_host.controller()->rowAtOffset(extent));
    const QList<EditorLineMetrics> &lines = row.painter->lineMetrics();
    const double y = caretCentreY - row.textTop;
    // The last line is the fallback when the caret's centre lies below every line; without lines
    // this is -1 and the target falls outside the row.
    int line = static_cast<int>(lines.size()) - 1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].baseline + lines[i].descent + 0.01 > y) {
            line = i;
            break;
        }
    }
    const int target = line + (down ? 1 : -1);
    double targetY = 0;
    if (line >= 0 && target >= 0 && target < lines.size()) {
        const EditorLineMetrics &metrics = lines[target];
        // The middle of the line: baseline 12, ascent 12 and descent 4 give 12 + (4 - 12) / 2 = 8,
        // halfway between 0 and 16.
        targetY = row.textTop + metrics.baseline + (metrics.descent - metrics.ascent) / 2;
    } else {
        // Just outside the row, so the hit lands in the neighbouring one.
        targetY = down ? row.top + row.height + 0.5 : row.top - 0.5;
    }
    return layout.getPositionForOffset(QPointF(*_verticalCaretX, targetY)).offset;
}

void EditorCaretMovement::_moveExtent(int target, bool extend, EditorTextAffinity affinity)
{
    const EditorTextSelection selection = _host.controller()->value().selection;
    setSelection(extend ? extendedTo(selection, target, affinity) : EditorTextSelection::collapsed(target, affinity),
                 !extend);
}

} // namespace orvel
