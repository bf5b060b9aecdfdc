/*
 * Positions the structure toolbar and the draft tray over the viewport and carries out what their
 * buttons ask. Toolbar actions fetch the table afresh through `_pagedTableActionSource`, build a
 * changed candidate, submit it together with the table it came from, and then move the focus. The
 * tray is filled from two sources: pending drafts, which live in the store, and retained surfaces,
 * which still hold an edited cell. Its buttons can outlast what they refer to, so retry and
 * discard first look the draft or surface up again. A draft leaves the store after a retry only
 * once the change has gone through.
 */
#include "editor/cells/editor_cell_clipboard.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/view/creator_editor_orphan_draft_tray.h"
#include "editor/view/creator_editor_table_structure_toolbar.h"
#include "editor/view/creator_editor_tables.h"
#include "editor/view/creator_editor_viewport.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The toolbar is not sized here. This width only serves to align it to the right, so it has to
// agree with the width the toolbar really takes.
constexpr double kToolbarWidth = 208;
constexpr double kOverlayInset = 8;
constexpr double kOverlayBottomRoom = 40;
constexpr double kTrayMaximumHeight = 190;

} // namespace

// --- The structure toolbar and the draft tray ------------------------------------------------------

void CreatorEditorTables::_placeOverlays(const CreatorEditorTableFrame &frame)
{
    const double viewWidth = frame.viewport->width();
    const double canvasHeight =
        std::max(frame.viewHeight, frame.layout.totalHeight() + CreatorEditorViewport::kCanvasBottomGap);
    // Canvas coordinates; `scrollTop` is taken off again when the overlays are moved. On a canvas
    // 2000 high, scrollTop 500 gives 508, which is 8 below the viewport's top. At scrollTop 1980
    // the limit of 1960 wins and the overlays slide up by 20.
    const double top = std::min(frame.scrollTop + kOverlayInset, std::max(canvasHeight - kOverlayBottomRoom, 0.0));

    const bool paper = _view.isPaperMode();
    const int index = _activePagedTableRow ? _view._rowIndexForKey(*_activePagedTableRow) : -1;
    // The remembered row may have been deleted, which gives index -1, or may no longer hold a
    // table, so both are checked before the table is read. The toolbar also stays hidden while the
    // view itself has the focus.
    if (paper && index >= 0 && _controller->rows()[index].table() && !_view.hasFocus()) {
        const int key = *_activePagedTableRow;
        if (!_toolbar)
            _toolbar = new CreatorEditorTableStructureToolbar(frame.viewport);
        const bool enabled = _view._configuration.onTableChanged && !_view.hasActiveComposition() &&
                             !_view.hasPendingTableChanges();
        // The callbacks capture the row's key and not its index, because an index shifts when rows
        // are added or removed. `enabled` describes the moment of this build only; each action
        // checks the conditions again when it runs.
        _toolbar->showFor(key, *_controller->rows()[index].table(), enabled,
                          {.position = [this, key] {
                               const std::optional<ActionSource> source = _pagedTableActionSource(key);
                               return source ? source->position : std::nullopt;
                           },
                           .insertRow = [this, key](bool above) { _insertPagedTableRow(key, above); },
                           .insertColumn = [this, key](bool left) { _insertPagedTableColumn(key, left); },
                           .remove = [this, key](bool column) { _removePagedTableLine(key, column); }});
        // Aligns the toolbar to the viewport's right edge, then keeps it within the canvas. With a
        // view 800 wide, offset 100 and a canvas 1000 wide, left is 692, which is 592 in the
        // viewport.
        const double left = std::clamp(frame.horizontalOffset + std::max(viewWidth - kToolbarWidth, 0.0), 0.0,
                                       std::max(frame.canvasWidth - kToolbarWidth, 0.0));
        _toolbar->move(QPointF(left - frame.horizontalOffset, top - frame.scrollTop).toPoint());
    } else if (_toolbar) {
        _toolbar->hide();
    }

    QList<CreatorEditorOrphanDraftTray::Entry> entries;
    // Each callback captures the handle itself, so that on a click it can be compared with the
    // draft the store holds by then.
    for (const EditorPendingTableDraftHandle &draft : _orphanPendingTableDrafts())
        entries.append({.keySuffix = QString::number(draft->sourceRow().key()),
                        .text = draft->value().text,
                        .retry = [this, draft] { _retryPendingTableDraft(draft); },
                        .copy = [this, draft] { _copyPendingTableDraft(draft); },
                        .discard = [this, draft] { _discardPendingTableDraft(draft); }});
    for (const RetainedDraft &entry : std::as_const(_retained)) {
        // The guarded pointer turns null if the surface is destroyed while its entry is still on
        // display. The key is built from the surface's address, as several retained surfaces may
        // belong to one row.
        const QPointer<EditorPagedTableSurface> surface = entry.surface;
        entries.append({.keySuffix = QString::number(reinterpret_cast<quintptr>(surface.data()), 16),
                        .keysExplanation = false,
                        .text = surface ? surface->editingValue().text : QString(),
                        .retry = [this, surface] { _retryOrphanPagedTableDraft(surface); },
                        .copy = [this, surface] { _copyOrphanPagedTableDraft(surface); },
                        .discard = [this, surface] { _discardOrphanPagedTableDraft(surface); }});
    }
    if (entries.isEmpty()) {
        if (_tray)
            _tray->hide();
        return;
    }
    if (!_tray)
        _tray = new CreatorEditorOrphanDraftTray(frame.viewport);
    // Both sizes are kept at 1 or more for tiny views. A view 400 high allows the full 190, one
    // 120 high allows 104.
    _tray->setEntries(entries, static_cast<int>(std::max(viewWidth - 32, 1.0)),
                      static_cast<int>(std::max(std::min(frame.viewHeight - 16, kTrayMaximumHeight), 1.0)));
    _tray->move(QPointF(kOverlayInset, top - frame.scrollTop).toPoint());
}

// --- Row and column actions of a paged table -----------------------------------------------------------

std::optional<CreatorEditorTables::ActionSource> CreatorEditorTables::_pagedTableActionSource(int rowKey) const
{
    // Decides at click time whether a structure change may start. Pending cell changes and an
    // active composition block it, since the table in the controller does not contain that text
    // yet.
    if (_view._inputSuspended() || _view.hasActiveComposition() || _view.hasPendingTableChanges() ||
        !_view._configuration.onTableChanged)
        return std::nullopt;
    const int index = _view._rowIndexForKey(rowKey);
    if (index < 0 || !_controller->rows()[index].table())
        return std::nullopt;
    const DocumentTable &table = *_controller->rows()[index].table();
    std::optional<QString> cellId;
    // The cell remembered for the row takes precedence; the surface is asked only when nothing is
    // remembered.
    if (_pagedActiveCells.contains(rowKey))
        cellId = _pagedActiveCells.value(rowKey);
    else if (const EditorPagedTableSurface *surface = _pagedSurfaces.value(rowKey))
        cellId = surface->activeCellId();
    // A source without a position is still usable: inserting falls back to the table's edge, while
    // removing does nothing.
    return ActionSource{cellId ? editorTableCellPosition(table, *cellId) : std::nullopt, table};
}

void CreatorEditorTables::_insertPagedTableRow(int rowKey, bool above)
{
    const std::optional<ActionSource> source = _pagedTableActionSource(rowKey);
    if (!source)
        return;
    const int rows = static_cast<int>(source->table.rows().size());
    // In a table of 3 rows with the active cell in row 1, above gives 1 and below gives 2. Without
    // a position, above gives 0 and below gives 3, the end.
    const int index = source->position ? source->position->first + (above ? 0 : 1) : (above ? 0 : rows);
    const DocumentTable candidate = source->table.insertRow(index);
    // A set result means the change was not made, so the focus stays where it is.
    if (_applyPagedTableStructureChange(rowKey, source->table, candidate))
        return;
    // The new row's cells exist only in the candidate, so the id to focus is taken from there: the
    // same column as before, or the first one.
    if (EditorPagedTableSurface *surface = _pagedSurfaces.value(rowKey))
        surface->focusCellAfterRebuild(
            candidate.rows()[index].cells()[source->position ? source->position->second : 0].id());
}

void CreatorEditorTables::_insertPagedTableColumn(int rowKey, bool left)
{
    const std::optional<ActionSource> source = _pagedTableActionSource(rowKey);
    if (!source)
        return;
    const int columns = static_cast<int>(source->table.columns().size());
    // Mirrors the row case: with 4 columns and the active cell in column 2, left gives 2 and right
    // gives 3; without a position they give 0 and 4.
    const int index = source->position ? source->position->second + (left ? 0 : 1) : (left ? 0 : columns);
    const DocumentTable candidate = source->table.insertColumn(index);
    if (_applyPagedTableStructureChange(rowKey, source->table, candidate))
        return;
    if (EditorPagedTableSurface *surface = _pagedSurfaces.value(rowKey))
        surface->focusCellAfterRebuild(
            candidate.rows()[source->position ? source->position->first : 0].cells()[index].id());
}

void CreatorEditorTables::_removePagedTableLine(int rowKey, bool column)
{
    const std::optional<ActionSource> source = _pagedTableActionSource(rowKey);
    if (!source || !source->position)
        return;
    const auto [row, col] = *source->position;
    const DocumentTable &table = source->table;
    // The last row or column is never removed, so the candidate keeps at least one cell for the
    // focus code below.
    if ((column ? table.columns().size() : table.rows().size()) < 2)
        return;
    const DocumentTable candidate =
        column ? table.removeColumn(table.columns()[col]) : table.removeRow(table.rows()[row].id());
    if (_applyPagedTableStructureChange(rowKey, table, candidate))
        return;
    if (EditorPagedTableSurface *surface = _pagedSurfaces.value(rowKey)) {
        // Focus stays at the same place unless that was the end. Removing row 2 of 3 leaves two
        // rows and gives 1; removing row 0 gives 0, the row that moved up.
        const int nextRow = std::min(row, static_cast<int>(candidate.rows().size()) - 1);
        const int nextColumn = std::min(col, static_cast<int>(candidate.columns().size()) - 1);
        surface->focusCellAfterRebuild(candidate.rows()[nextRow].cells()[nextColumn].id());
    }
}

// --- Drafts of the tray ---------------------------------------------------------------------------------

EditorPagedTableSurface *
CreatorEditorTables::_surfaceHoldingPendingTableDraft(const EditorPendingTableDraft &draft) const
{
    const int key = draft.sourceRow().key();
    // A row key alone is not enough: the snapshot must also come from the current controller and
    // show the table the draft was made in. The live surface is preferred to retained ones.
    const auto fits = [&](const CreatorEditorPagedTableSnapshot &snapshot) {
        return snapshot.controller == _view._configuration.controller && snapshot.row.key() == key &&
               snapshot.tableLayout->table().id() == draft.sourceTable().id();
    };
    EditorPagedTableSurface *live = _pagedSurfaces.value(key);
    if (live && _pagedSnapshots.contains(key) && fits(_pagedSnapshots.value(key)) && live->holdsPendingDraft(draft))
        return live;
    for (const RetainedDraft &entry : _retained) {
        if (entry.rowKey == key && entry.surface && fits(entry.snapshot) && entry.surface->holdsPendingDraft(draft))
            return entry.surface;
    }
    return nullptr;
}

void CreatorEditorTables::_retryPendingTableDraft(const EditorPendingTableDraftHandle &draft)
{
    // The store must still hold this very handle. If the draft was replaced or removed after the
    // tray was built, the click does nothing.
    if (!_store || _store->forRow(draft->sourceRow().key(), draft->sourceTable().id()) != draft)
        return;
    if (EditorPagedTableSurface *surface = _surfaceHoldingPendingTableDraft(*draft)) {
        // A surface that holds the draft does the retry itself. The stored copy is removed only
        // when that succeeds and the surface has let the draft go; otherwise it stays available
        // for another try.
        if (surface->retryActiveCellDraft() && !surface->holdsPendingDraft(*draft))
            _store->remove(draft->sourceRow().key(), draft->sourceTable().id(), draft);
        return;
    }
    if (!_view._configuration.onTableChanged) {
        _view._showMessage(u"Bu belge tablosu artık düzenlenemiyor."_s);
        return;
    }
    // With no surface left, the stored source and candidate tables are submitted directly. The
    // result is the refusal text, or nothing on success; a refused draft remains in the store.
    const std::optional<QString> refusal = _applyPagedTableChange(
        draft->sourceRow().key(), draft->sourceTable(), draft->candidate(), _controller, _store);
    if (refusal)
        _view._showMessage(*refusal);
    else
        _store->remove(draft->sourceRow().key(), draft->sourceTable().id(), draft);
}

void CreatorEditorTables::_copyPendingTableDraft(const EditorPendingTableDraftHandle &draft)
{
    if (!_store || _store->forRow(draft->sourceRow().key(), draft->sourceTable().id()) != draft)
        return;
    // A missing clipboard and a failed write end in the same message.
    const bool written = _view._configuration.clipboard &&
                         writeEditorCellText(*_view._configuration.clipboard, draft->value().text) ==
                             EditorCellClipboardWrite::written;
    if (!written)
        _view._showMessage(u"Hücre taslağını panoya kopyalayamadık."_s);
}

void CreatorEditorTables::_discardPendingTableDraft(const EditorPendingTableDraftHandle &draft)
{
    const int key = draft->sourceRow().key();
    // Removal from the store comes first and decides the rest: the surfaces are touched only if
    // the store held this draft and gave it up.
    if (!_store || _store->forRow(key, draft->sourceTable().id()) != draft ||
        !_store->remove(key, draft->sourceTable().id(), draft))
        return;
    if (EditorTableViewport *table = _inlineTables.value(key); table && table->holdsPendingDraft(*draft))
        table->discardActiveCellDraft();
    // The lookup may also return a retained surface. Comparing with the live one leaves those to
    // the loop below, which has to drop their entries as well.
    if (EditorPagedTableSurface *surface = _surfaceHoldingPendingTableDraft(*draft);
        surface && surface == _pagedSurfaces.value(key))
        surface->discardActiveCellDraft();
    bool removed = false;
    for (auto it = _retained.begin(); it != _retained.end();) {
        // The surface is used before `erase`, which destroys the entry. `erase` returns the next
        // entry, so the iterator advances only in the other branch.
        if (it->rowKey == key && it->surface && it->surface->holdsPendingDraft(*draft)) {
            it->surface->discardActiveCellDraft();
            it->surface->deleteLater();
            it = _retained.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    const EditorPagedTableSurface *live = _pagedSurfaces.value(key);
    // The row keeps its composing mark while its live surface or another retained one is still
    // composing.
    const bool composing = (live && live->isComposing()) ||
                           std::any_of(_retained.cbegin(), _retained.cend(), [key](const RetainedDraft &entry) {
                               return entry.rowKey == key && entry.surface && entry.surface->isComposing();
                           });
    if (!composing)
        _composingRows.remove(key);
    if (removed)
        _view._markNeedsBuild();
    _scheduleTableCompositionReport();
}

void CreatorEditorTables::_retryOrphanPagedTableDraft(EditorPagedTableSurface *surface)
{
    const auto entry = std::find_if(_retained.begin(), _retained.end(),
                                    [surface](const RetainedDraft &retained) { return retained.surface == surface; });
    // A destroyed surface arrives as null and would match an entry whose own surface is gone, so
    // null is refused here.
    if (!surface || entry == _retained.end() || entry->snapshot.controller != _view._configuration.controller)
        return;
    const std::optional<std::pair<DocumentTable, DocumentTable>> candidate = surface->retainedTableCandidate();
    if (!candidate)
        return;
    const int key = entry->rowKey;
    const QString tableId = entry->snapshot.tableLayout->table().id();
    const EditorPendingTableDraftHandle stored = _store ? _store->forRow(key, tableId) : nullptr;
    // Finds the row by key on every call, because the retry in between can change the document and
    // with it the row's index and table.
    const auto rowTable = [this, key]() -> std::optional<DocumentTable> {
        const int index = _view._rowIndexForKey(key);
        return index >= 0 ? _controller->rows()[index].table() : std::nullopt;
    };
    const std::optional<DocumentTable> before = rowTable();
    // The document must still hold the table the draft started from, the first of the pair. Any
    // other content stops the retry, so the draft does not overwrite a later change.
    if (!before || before->id() != tableId || before->fingerprint() != candidate->first.fingerprint())
        return;
    if (!surface->retryActiveCellDraft())
        return;
    const std::optional<DocumentTable> after = rowTable();
    const std::optional<QString> cellId = surface->activeCellId();
    // Confirms that the document now holds the second table of the pair and still has the active
    // cell. If not, the surface stays retained.
    if (!after || after->id() != tableId || after->fingerprint() != candidate->second.fingerprint() ||
        (cellId && !findEditorTableCell(*after, *cellId)))
        return;
    if (stored && !surface->holdsPendingDraft(*stored))
        _store->remove(key, tableId, stored);
    // The kept surface comes back as the row's live one.
    _discardLater(_pagedSurfaces.take(key));
    // The previous live surface was taken out just before, so the key is free. The snapshot has to
    // be copied before `erase`, which destroys the entry it is read from.
    _pagedSurfaces.insert(key, surface);
    _pagedSnapshots.insert(key, entry->snapshot);
    _retained.erase(entry);
    surface->show();
    if (cellId)
        _pagedActiveCells.insert(key, *cellId);
    _activePagedTableRow = key;
    _view._markNeedsBuild();
}

void CreatorEditorTables::_copyOrphanPagedTableDraft(EditorPagedTableSurface *surface)
{
    if (!surface || !surface->copyActiveCellDraft())
        _view._showMessage(u"Hücre taslağını panoya kopyalayamadık."_s);
}

void CreatorEditorTables::_discardOrphanPagedTableDraft(EditorPagedTableSurface *surface)
{
    const auto entry = std::find_if(_retained.begin(), _retained.end(),
                                    [surface](const RetainedDraft &retained) { return retained.surface == surface; });
    // Null is allowed here, unlike in the retry: it matches an entry whose surface has been
    // destroyed, so such a leftover can still be cleared from the tray.
    if (entry == _retained.end())
        return;
    const int key = entry->rowKey;
    if (surface)
        surface->discardActiveCellDraft();
    _discardLater(surface);
    _retained.erase(entry);
    // State kept per row is cleared only when the row itself is gone. While it exists, a live
    // surface may still depend on its active cell and composing mark.
    if (_view._rowIndexForKey(key) < 0) {
        _composingRows.remove(key);
        _pagedActiveCells.remove(key);
        if (_activePagedTableRow == key)
            _activePagedTableRow.reset();
    }
    _view._markNeedsBuild();
    _scheduleTableCompositionReport();
}

} // namespace orvel
