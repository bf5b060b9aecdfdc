/*
 * Maps pointer positions, clipboard text and toolbar actions onto the text selection of the active
 * cell in a table laid out as page bands. Hit testing runs from a world point to a cell area, then
 * to a line fragment and a text offset; geometry runs the other way, from an offset to its line
 * and the fragment that places it. Both rely on the fragments from _allBands() and the painter
 * record of the cell. Selection and clipboard steps share _editingValue and _activeCellId, replace
 * the value first and then send it on. Clipboard edits also compare the state captured beforehand
 * with the current one before they apply.
 */
#include "core/platform/platform_editor_clipboard.h"
#include "editor/cells/editor_cell_clipboard.h"
#include "editor/cells/editor_cell_keyboard_input.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/layout/editor_cell_text_layout.h"
#include "editor/tables/editor_paged_table_surface.h"

#include <QMouseEvent>
#include <QPointer>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Zero for a point inside the rectangle or on its edge. Callers only compare distances, so the
// square root is spared. For a rectangle from (0, 0) to (10, 10) and the point (13, 14), dx is 3
// and dy is 4, which gives 25.
double distanceSquaredToRect(QPointF point, const QRectF &rect)
{
    const double dx =
        point.x() < rect.left() ? rect.left() - point.x() : (point.x() > rect.right() ? point.x() - rect.right() : 0);
    const double dy =
        point.y() < rect.top() ? rect.top() - point.y() : (point.y() > rect.bottom() ? point.y() - rect.bottom() : 0);
    return dx * dx + dy * dy;
}

} // namespace

// What a clipboard request captured before it waited; the result applies only while all of it
// still holds.
struct EditorPagedTableSurface::ClipboardRequest {
    QString cellId;
    EditorEditingValue value;
    // Both table pointers are kept for comparison by address and own nothing. A table object that
    // has been replaced ends the request even when its content is equal.
    const DocumentTable *latest = nullptr;
    const DocumentTable *candidate = nullptr;
    EditorDocumentController *controller = nullptr;
    EditorInputCapability capability;
    int revision = 0;
    // Holds the counter after it was raised for this request, so starting another request makes
    // this one stale.
    int generation = 0;
};

// --- Setting the selection ---------------------------------------------------------------------

EditorTextSelection EditorPagedTableSurface::_clampSelection(const EditorTextSelection &selection, const QString &text)
{
    // A negative start means no selection and becomes a caret at the end of the text. Otherwise
    // the two ends are clamped separately, which keeps a backward selection backward: in a text of
    // length 5, base 9 and extent 2 become 5 and 2.
    const int length = static_cast<int>(text.size());
    if (selection.start() < 0)
        return EditorTextSelection::collapsed(length);
    return {std::clamp(selection.baseOffset, 0, length), std::clamp(selection.extentOffset, 0, length),
            selection.affinity, selection.isDirectional};
}

// Changes the selection and keeps the text. The value is rebuilt from these two fields alone, so
// whatever else it held returns to its default. A selection with a negative start is ignored here,
// before the clamp could turn it into a caret.
void EditorPagedTableSurface::_setSelection(const EditorTextSelection &selection)
{
    if (_inputSuspended() || !_activeCellId || selection.start() < 0)
        return;
    _setEditingValue({.text = _editingValue.text, .selection = _clampSelection(selection, _editingValue.text)});
    _sendEditingState(true);
    _scheduleInputGeometry();
}

// --- Geometry ----------------------------------------------------------------------------------------

QPointF EditorPagedTableSurface::_fragmentOriginWorld(const EditorTablePageBandFragment &band,
                                                      const EditorTableCellBandFragment &cell) const
{
    // Origin of the cell's whole text layout as placed by this fragment, not the top of the
    // fragment's line: a line with top 40 shown at world y 100 has its origin at y 60. Fragments
    // of one cell may therefore have different origins. The offset is dereferenced, so callers
    // must have checked that it is set.
    return *cell.offset + band.origin + QPointF(_configuration.pageOriginX, 0);
}

std::optional<QPointF> EditorPagedTableSurface::_originForPosition(const QString &cellId,
                                                                   const CellPainterRecord &record,
                                                                   EditorTextPosition position) const
{
    // The line is looked up from the full position, affinity included, because an offset at a soft
    // wrap can belong to the end of one line or the start of the next. The result is empty if no
    // fragment places that line.
    const int line = record.layout->lineIndexForPosition(position);
    for (const EditorTablePageBandFragment &band : _allBands()) {
        for (const EditorTableCellBandFragment &fragment : band.band.cells) {
            if (fragment.cell->cell.id() == cellId && fragment.lineIndex == line && fragment.offset)
                return _fragmentOriginWorld(band, fragment);
        }
    }
    return std::nullopt;
}

std::optional<QRectF> EditorPagedTableSurface::activeCaretWorldRect() const
{
    const EditorTextSelection &selection = _editingValue.selection;
    if (!_activeCellId || selection.start() < 0)
        return std::nullopt;
    const CellPainterRecord *record = _recordFor(*_activeCellId);
    if (!record)
        return std::nullopt;
    // The limit is the length of the laid-out text, not of the editing value, so caretRect gets an
    // offset that this layout contains.
    const int length = static_cast<int>(record->layout->text().size());
    const EditorTextPosition extent{std::clamp(selection.extentOffset, 0, length), selection.affinity};
    // A caret line that no page holds stays where the text layout puts it.
    const QPointF origin = _originForPosition(*_activeCellId, *record, extent).value_or(QPointF());
    return record->layout->caretRect(extent).translated(origin);
}

std::optional<QRectF> EditorPagedTableSurface::_worldRectForRange(const QString &cellId,
                                                                  const EditorTextSelection &selection) const
{
    // A range is represented by its first visible box. A collapsed selection, or a range whose
    // boxes are all clipped away, falls back to the caret at the extent. Unlike
    // activeCaretWorldRect, this gives nothing when no fragment places the caret's line.
    if (!selection.isCollapsed()) {
        const QList<QRectF> boxes = selectionWorldBoxes(selection, cellId);
        if (!boxes.isEmpty())
            return boxes.first();
    }
    const CellPainterRecord *record = _recordFor(cellId);
    if (!record)
        return std::nullopt;
    const EditorTextPosition extent{selection.extentOffset, selection.affinity};
    const std::optional<QPointF> origin = _originForPosition(cellId, *record, extent);
    if (!origin)
        return std::nullopt;
    return record->layout->caretRect(extent).translated(*origin);
}

QList<QRectF> EditorPagedTableSurface::selectionWorldBoxes(const EditorTextSelection &selection,
                                                           const std::optional<QString> &cellId) const
{
    const std::optional<QString> cell = cellId ? cellId : _activeCellId;
    // The record stays null when there is neither a given nor an active cell, so the early return
    // below also guards the later dereference of the cell id.
    const CellPainterRecord *record = cell && selection.start() >= 0 ? _recordFor(*cell) : nullptr;
    if (!record)
        return {};
    const double width = record->cellLayout->textWidth;
    QList<QRectF> boxes;
    for (const EditorTablePageBandFragment &band : _allBands()) {
        for (const EditorTableCellBandFragment &fragment : band.band.cells) {
            if (fragment.cell->cell.id() != *cell || !fragment.line || !fragment.offset)
                continue;
            // Cuts the selection down to this line. With a selection of 3 to 12 and lines covering
            // 0 to 8 and 8 to 15, the pieces are 3 to 8 and 8 to 12. A collapsed selection leaves
            // nothing on any line, so its list is empty.
            const int start = std::max(selection.start(), fragment.line->range.start);
            const int end = std::min(selection.end(), fragment.line->range.end);
            if (start >= end)
                continue;
            const QPointF origin = _fragmentOriginWorld(band, fragment);
            const QRectF box = band.rect.translated(_configuration.pageOriginX, 0);
            // Limits the boxes to the text width and to this line, and also to the band, so that
            // no highlight runs past the part of the table this page shows. The band rectangle
            // needs the same horizontal page shift as the origin before they can be compared.
            const QRectF clip(
                QPointF(std::max(origin.x(), box.left()), std::max(box.top(), origin.y() + fragment.line->top)),
                QPointF(std::min(origin.x() + width, box.right()),
                        std::min(box.bottom(), origin.y() + fragment.line->bottom)));
            for (const EditorTextBox &text : record->layout->getBoxesForSelection(start, end)) {
                const QRectF piece = text.rect.translated(origin).intersected(clip);
                // Pieces without area are dropped, so a caller that takes the first box gets one
                // that can be seen.
                if (piece.width() > 0 && piece.height() > 0)
                    boxes.append(piece);
            }
        }
    }
    return boxes;
}

// --- Hit testing ----------------------------------------------------------------------------------------

EditorTextPosition EditorPagedTableSurface::_positionForCellAtWorld(const QString &cellId, QPointF world) const
{
    const CellPainterRecord *record = _recordFor(cellId);
    if (!record)
        return {0, EditorTextAffinity::downstream};
    EditorTextPosition best{static_cast<int>(_editingValue.text.size()), EditorTextAffinity::downstream};
    // Starting from infinity lets the first fragment of the cell win whatever its distance, so a
    // pointer far outside the cell still finds a position in it.
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const EditorTablePageBandFragment &band : _allBands()) {
        for (const EditorTableCellBandFragment &fragment : band.band.cells) {
            if (fragment.cell->cell.id() != cellId)
                continue;
            const double left = _configuration.pageOriginX + band.rect.left() + fragment.cell->left;
            // A fragment without a placed line has no text to probe. It competes with its whole
            // cell area in the band and yields the end of its range.
            if (!fragment.line || !fragment.offset) {
                const double distance = distanceSquaredToRect(
                    world, QRectF(left, band.rect.top(), fragment.cell->width, band.rect.height()));
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = {fragment.range.end, EditorTextAffinity::upstream};
                }
                continue;
            }
            const QPointF origin = _fragmentOriginWorld(band, fragment);
            // The rectangle spans the full cell width, so a pointer beside the text but inside the
            // cell is judged by height alone. With lines at y 0 to 20 and 30 to 50, a pointer at y
            // 26 scores 36 and 16, and the second line wins.
            const QRectF line(left, origin.y() + fragment.line->top, fragment.cell->width,
                              fragment.line->bottom - fragment.line->top);
            const double distance = distanceSquaredToRect(world, line);
            // The strict comparison leaves a tie with the earlier fragment.
            if (distance < bestDistance) {
                bestDistance = distance;
                // Only x comes from the pointer: the probe stands in the middle of the line.
                best = record->layout->getPositionForOffset(
                    {world.x() - origin.x(), (fragment.line->top + fragment.line->bottom) / 2});
            }
        }
    }
    return best;
}

// Used when the fragment is already known from a cell area, so no nearest-line search takes place.
// The pointer's y is ignored, and a press in the padding above or below the text still lands on
// this fragment's line.
EditorTextPosition EditorPagedTableSurface::_positionInBand(const EditorTablePageBandFragment &band,
                                                            const EditorTableCellBandFragment &cell,
                                                            QPointF world) const
{
    const CellPainterRecord *record = _recordFor(cell.cell->cell.id());
    if (!cell.line || !cell.offset || !record)
        return {cell.range.end, EditorTextAffinity::upstream};
    const QPointF origin = _fragmentOriginWorld(band, cell);
    return record->layout->getPositionForOffset({world.x() - origin.x(), (cell.line->top + cell.line->bottom) / 2});
}

std::optional<EditorPagedTableCellArea> EditorPagedTableSurface::_areaAt(QPointF world) const
{
    for (const EditorPagedTableCellArea &area : cellAreas()) {
        // QRectF::contains accepts points on the edge, so a point on a border shared by two cells
        // goes to the area listed first.
        if (area.rect.contains(world))
            return area;
    }
    return std::nullopt;
}

// --- Pointer ------------------------------------------------------------------------------------------

void EditorPagedTableSurface::_activateFromPointer(const EditorPagedTableCellArea &area, QPointF world, bool extend)
{
    if (_inputSuspended())
        return;
    // The area carries indexes into the current bands and must come from the present layout; after
    // a relayout the same indexes could point to another cell.
    const EditorTablePageBandFragment &band = _allBands()[area.bandIndex];
    const EditorTextPosition position = _positionInBand(band, band.band.cells[area.cellIndex], world);
    // Another cell starts from a caret at 0, so extending into an inactive cell selects from its
    // beginning: a hit at offset 6 gives 0 to 6.
    const EditorTextSelection current =
        _activeCellId == area.cellId ? _editingValue.selection : EditorTextSelection::collapsed(0);
    const EditorTextSelection selection =
        !extend || current.start() < 0
            ? EditorTextSelection::collapsed(position.offset, position.affinity)
            : EditorTextSelection{current.baseOffset, position.offset, position.affinity, true};
    _setActiveCell(area.cellId, false, false, selection);
    if (_editable())
        requestKeyboardForCell();
    _revealCaret();
}

void EditorPagedTableSurface::tapAt(QPointF point)
{
    if (const std::optional<EditorPagedTableCellArea> area = _areaAt(point))
        _activateFromPointer(*area, point, false);
}

QList<EditorTableCellNode> EditorPagedTableSurface::accessibleCells() const
{
    QList<EditorTableCellNode> nodes;
    const QList<EditorTablePageBandFragment> &bands = _allBands();
    for (const EditorPagedTableCellArea &area : cellAreas()) {
        const EditorTableCellLayout &cell = *bands[area.bandIndex].band.cells[area.cellIndex].cell;
        // The active cell reports the text being edited instead of the text in its laid-out cell,
        // so edits that the layout does not yet hold are not missed.
        const bool active = _activeCellId == area.cellId;
        nodes.append({.key = area.key,
                      .text = active ? _editingValue.text : cell.cell.text(),
                      .rect = area.rect,
                      .header = cell.isHeader,
                      .headingLevel = cell.cell.format().headingLevel(),
                      .selected = active});
    }
    return nodes;
}

void EditorPagedTableSurface::activateAccessibleCell(const QString &key)
{
    for (const EditorPagedTableCellArea &area : cellAreas()) {
        // The centre of the area stands in for a pointer, which puts the caret near the middle of
        // the line. A key that matches no area does nothing.
        if (area.key == key)
            return _activateFromPointer(area, area.rect.center(), false);
    }
}

void EditorPagedTableSurface::_updateDragSelectionAtWorld(QPointF world)
{
    // A drag belongs to the cell where it began and ends its effect as soon as another cell
    // becomes active.
    if (_inputSuspended() || !_dragCellId || _dragCellId != _activeCellId)
        return;
    // The nearest-line search keeps the drag working when the pointer leaves the cell. The base
    // stays at the press offset, so moving back past it reverses the selection: base 5 with the
    // pointer at 2 gives base 5, extent 2.
    const EditorTextPosition position = _positionForCellAtWorld(*_dragCellId, world);
    _setEditingValue({.text = _editingValue.text,
                      .selection = {_dragBaseOffset, position.offset, position.affinity, true}});
    _sendEditingState(true);
    _scheduleInputGeometry();
    _revealCaret();
}

void EditorPagedTableSurface::mousePressEvent(QMouseEvent *event)
{
    const QPointF world = event->position();
    const std::optional<EditorPagedTableCellArea> area = _areaAt(world);
    // Accepted before any check, so that Qt does not pass the press to the parent widget even when
    // it hits no cell.
    event->accept();
    if (!area || _inputSuspended())
        return;
    // Other buttons leave the selection as it is, which lets the toolbar opened on right-button
    // release act on the existing range.
    if (event->button() != Qt::LeftButton)
        return;
    // Without editing, a press only sets the selection and starts no drag.
    if (!_editable()) {
        _activateFromPointer(*area, world, event->modifiers() & Qt::ShiftModifier);
        return;
    }
    const EditorTablePageBandFragment &band = _allBands()[area->bandIndex];
    const EditorTextPosition position = _positionInBand(band, band.band.cells[area->cellIndex], world);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const EditorTextSelection &current = _editingValue.selection;
    // Shift keeps the old base only within the active cell; in another cell the press begins a new
    // caret. The current selection is a reference into the editing value, so the base has to be
    // worked out before _setActiveCell can change that value.
    const int base =
        shift && _activeCellId == area->cellId && current.start() >= 0 ? current.baseOffset : position.offset;
    _dragging = true;
    _dragCellId = area->cellId;
    _dragBaseOffset = base;
    _setActiveCell(area->cellId, false, false, EditorTextSelection{base, position.offset, position.affinity, true});
    // Activation may not take effect. The drag state set above is then taken back, so later moves
    // do not select in a cell that never became active.
    if (_activeCellId == area->cellId) {
        requestKeyboardForCell();
        _revealCaret();
    } else {
        _dragging = false;
        _dragCellId.reset();
    }
}

void EditorPagedTableSurface::mouseMoveEvent(QMouseEvent *event)
{
    if (_dragging)
        _updateDragSelectionAtWorld(event->position());
    event->accept();
}

void EditorPagedTableSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        _dragging = false;
        _dragCellId.reset();
    } else if (event->button() == Qt::RightButton && _areaAt(event->position())) {
        _showSelectionToolbar();
    }
    event->accept();
}

void EditorPagedTableSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    const std::optional<EditorPagedTableCellArea> area = _areaAt(event->position());
    // Qt delivers an ordinary press before the double click, and that press normally has made the
    // cell active already. Since this handler does not call mousePressEvent, the second press
    // starts no new drag.
    if (!area || event->button() != Qt::LeftButton || !_editable() || _inputSuspended() ||
        _activeCellId != area->cellId)
        return;
    const CellPainterRecord *record = _recordFor(area->cellId);
    if (!record)
        return;
    const EditorTablePageBandFragment &band = _allBands()[area->bandIndex];
    const EditorTextRange word =
        record->layout->getWordBoundary(_positionInBand(band, band.band.cells[area->cellIndex], event->position()));
    _setSelection(editorCellCommandSelection(_editingValue.text, EditorTextSelection::range(word.start, word.end)));
}

// --- Clipboard -------------------------------------------------------------------------------------

EditorPagedTableSurface::ClipboardRequest EditorPagedTableSurface::_captureClipboardRequest()
{
    // The controller is dereferenced here and must be set. Callers capture before they touch the
    // clipboard, since the request is the record of what the result was meant for.
    EditorDocumentController *controller = _configuration.controller;
    return {.cellId = _activeCellId.value_or(QString()),
            .value = _editingValue,
            .latest = _latestTable.get(),
            .candidate = _pendingCandidateTable.get(),
            .controller = controller,
            .capability = controller->captureInputCapability(),
            .revision = controller->revision(),
            .generation = ++_inputGeneration};
}

bool EditorPagedTableSurface::_clipboardStillCurrent(const ClipboardRequest &request) const
{
    EditorDocumentController *controller = _configuration.controller;
    // The order matters: the controller is compared with the captured one before it is
    // dereferenced for the capability and revision. The editing value must match as a whole, so
    // even a moved caret discards the result.
    return !_disposed && !_inputSuspended() && _inputGeneration == request.generation &&
           _activeCellId == request.cellId && _editingValue == request.value && _latestTable.get() == request.latest &&
           _pendingCandidateTable.get() == request.candidate && controller == request.controller &&
           request.capability.isCurrentFor(*controller) && controller->revision() == request.revision;
}

void EditorPagedTableSurface::_showClipboardFailure(const QString &message)
{
    if (!_disposed && !_inputSuspended() && _configuration.showMessage)
        _configuration.showMessage(message, kEditorTableMessageDuration);
}

void EditorPagedTableSurface::_copySelection(bool cut)
{
    // Cutting changes the cell and is refused while input is suspended or text is being composed.
    // Copying only reads and is allowed in both cases.
    if ((cut && (_inputSuspended() || _editingValue.isComposing())) || !_activeCellId || !_configuration.clipboard)
        return;
    const std::optional<QString> copied = editorCellCopiedText(_editingValue);
    if (!copied)
        return;
    const ClipboardRequest request = _captureClipboardRequest();
    const EditorCellClipboardWrite written = writeEditorCellText(*_configuration.clipboard, *copied);
    if (written == EditorCellClipboardWrite::failed)
        return _showClipboardFailure(kEditorCellClipboardFailed);
    if (!cut) {
        _selectionOverlay.hide();
        return;
    }
    // As the editor view says it when the clipboard refuses a cut: the cell keeps its text.
    if (written == EditorCellClipboardWrite::refused)
        return _showClipboardFailure(kEditorCellCutRefused);
    // The copied text is already on the clipboard here. If the state has changed since the
    // capture, the cell keeps its text and the cut ends as a copy.
    if (!_clipboardStillCurrent(request))
        return;
    // Computed from the captured value, which the check above has just shown to equal the current
    // one.
    _updateEditingValue(editorCellValueAfterCut(request.value), false);
    _sendEditingState(true);
    _selectionOverlay.hide();
}

void EditorPagedTableSurface::_paste()
{
    if (_inputSuspended() || _editingValue.isComposing() || !_activeCellId || !_configuration.clipboard)
        return;
    const ClipboardRequest request = _captureClipboardRequest();
    EditorClipboardData data;
    // A read that throws is turned into a message, so the exception does not leave the event
    // handler.
    try {
        data = _configuration.clipboard->read();
    } catch (const std::exception &) {
        return _showClipboardFailure(kEditorCellClipboardFailed);
    }
    // A changed state or a clipboard without text ends the paste silently; only a failed read
    // shows a message.
    if (!_clipboardStillCurrent(request) || !data.text)
        return;
    const std::optional<EditorEditingValue> pasted = editorCellValueAfterPaste(request.value, *data.text);
    if (!pasted)
        return;
    _updateEditingValue(*pasted, false);
    _sendEditingState(true);
    _selectionOverlay.hide();
}

// --- The selection toolbar ------------------------------------------------------------------------

void EditorPagedTableSurface::_showSelectionToolbar()
{
    const EditorTextSelection &selection = _editingValue.selection;
    if (_inputSuspended() || _editingValue.isComposing() || selection.start() < 0 || !_activeCellId)
        return;
    const QString cellId = *_activeCellId;
    EditorDocumentController *controller = _configuration.controller;
    const EditorInputCapability capability = controller->captureInputCapability();
    QPointer<EditorPagedTableSurface> self(this);
    const auto isCurrent = [self, cellId, controller, capability] {
        // The QPointer is tested first because it becomes null once the widget is destroyed, and
        // each later test reads through it. The controller is used only after it proves to be the
        // one still configured.
        return self && !self->_disposed && !self->_inputSuspended() && self->_activeCellId == cellId &&
               self->_configuration.controller == controller && capability.isCurrentFor(*controller);
    };
    _selectionOverlay.show({
        .items =
            [this] {
                QList<EditorCellSelectionOverlay::Item> items;
                // Read when the list is built, not when the toolbar opens, so copy and cut appear
                // only if a range is selected at that moment.
                if (!_editingValue.selection.isCollapsed()) {
                    items.append({u"copy"_s, u"Kopyala"_s, [this] { _copySelection(false); }});
                    items.append({u"cut"_s, u"Kes"_s, [this] { _copySelection(true); }});
                }
                items.append({u"paste"_s, u"Yapıştır"_s, [this] { _paste(); }});
                items.append({u"selectAll"_s, u"Tümünü seç"_s, [this] {
                                  _setSelection(
                                      EditorTextSelection::range(0, static_cast<int>(_editingValue.text.size())));
                                  _selectionOverlay.update();
                              }});
                return items;
            },
        .cell = this,
        .anchorFor =
            [this, cellId](bool start) -> std::optional<QRectF> {
                const CellPainterRecord *record = _recordFor(cellId);
                const EditorTextSelection &current = _editingValue.selection;
                if (!record || current.start() < 0)
                    return std::nullopt;
                // Each end leans towards the selected text. For a selection of 3 to 8 with a soft
                // wrap at 8, the upstream end stays on the first line instead of jumping to the
                // start of the next.
                const EditorTextPosition position = start
                    ? EditorTextPosition{current.start(), EditorTextAffinity::downstream}
                    : EditorTextPosition{current.end(), EditorTextAffinity::upstream};
                const std::optional<QPointF> origin = _originForPosition(cellId, *record, position);
                if (!origin)
                    return std::nullopt;
                const QRectF rect = record->layout->caretRect(position).translated(*origin);
                const double top = _configuration.visibleTop;
                // A handle is hidden only when its caret lies wholly outside the visible span.
                // With top 100 and height 400, a caret ending at 99 is hidden, while one ending at
                // 100 still has an anchor.
                if (rect.bottom() < top || rect.top() > top + _configuration.visibleHeight)
                    return std::nullopt;
                return QRectF(mapToGlobal(rect.topLeft()), mapToGlobal(rect.bottomRight()));
            },
        .hasSelection = !selection.isCollapsed(),
        .isCurrent = isCurrent,
        .onHandleDrag =
            [this, cellId](bool start, QPointF global) {
                const EditorTextPosition position = _positionForCellAtWorld(cellId, mapFromGlobal(global));
                const EditorTextSelection &current = _editingValue.selection;
                // The dragged end becomes the extent and the opposite end the base. For a
                // selection of 3 to 8, moving the start handle to 5 gives base 8 and extent 5.
                const EditorTextSelection moved =
                    start ? EditorTextSelection{position.offset, current.end(), position.affinity, true}
                          : EditorTextSelection{current.start(), position.offset, position.affinity, true};
                _setSelection(editorCellCommandSelection(_editingValue.text, moved));
                _selectionOverlay.update();
                _revealCaret();
            },
    });
}

} // namespace orvel
