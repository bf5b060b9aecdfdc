/*
 * Keeps table widgets over the editor canvas in step with each frame the view builds. Placement
 * first handles a changed controller, then a changed row list, then creates, reconfigures or drops
 * continuous panels or paged surfaces, and finally places the overlays. Widgets are kept by row
 * key and reused across frames by giving them a new configuration. Callbacks of live views capture
 * the controller and draft store they were built with, so a late call can be told apart after a
 * swap. A paged surface whose table went away while it held unaccepted input can move to a
 * retained list and live on from its last snapshot.
 */
#include "editor/view/creator_editor_tables.h"

#include "editor/cells/editor_cell_editable.h"
#include "editor/actions/editor_actions.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/controller/editor_row_replacement.h"
#include "editor/find/editor_find_state.h"
#include "editor/view/creator_editor_orphan_draft_tray.h"
#include "editor/view/creator_editor_table_drafts.h"
#include "editor/view/creator_editor_table_structure_toolbar.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_paged_viewport_layout.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QApplication>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The A4 pages are white whatever the screen's theme: the tables on them are drawn as on paper.
EditorTableColors paperTableColors(const QPalette &screen)
{
    // Only the base and text colours are replaced; the other roles still come from the screen's
    // palette.
    QPalette paper = screen;
    paper.setColor(QPalette::Base, Qt::white);
    paper.setColor(QPalette::Text, QColor::fromRgba(kCreatorPaperInk));
    return EditorTableColors::fromPalette(paper);
}

} // namespace

// Copies the controller and store the views are built for; a swap is later noticed by comparing
// the copied controller with the view's configuration.
CreatorEditorTables::CreatorEditorTables(CreatorEditorViewport &view)
    : _view(view), _controller(view._configuration.controller), _store(view._ownedPendingTableDrafts())
{
}

CreatorEditorTables::~CreatorEditorTables()
{
    // Table views reach this host from their destructors (drafts, compositions): they go first.
    _dropAll(true);
    delete _toolbar.data();
    delete _tray.data();
}

// Hides the widget at once, so it is out of sight until the event loop deletes it. Null is
// accepted, which lets callers pass the pointer of a widget that is already gone.
void CreatorEditorTables::_discardLater(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    // It may be running the very event that made it go.
    widget->deleteLater();
}

// Entries whose surface is null are skipped, so callers can dereference what they get.
QList<EditorPagedTableSurface *> CreatorEditorTables::retainedSurfaces() const
{
    QList<EditorPagedTableSurface *> surfaces;
    for (const RetainedDraft &entry : _retained) {
        if (entry.surface)
            surfaces.append(entry.surface);
    }
    return surfaces;
}

// --- Placement -----------------------------------------------------------------------------------

void CreatorEditorTables::placeTables(const CreatorEditorTableFrame &frame)
{
    // The swap check has to come first: it resets _seenRows to null, so the comparison below then
    // differs and the new controller's tables are read afresh.
    _forgetControllerIfSwapped();
    EditorDocumentController &controller = *_view._configuration.controller;
    // The lists are compared by pointer, so a frame with an unchanged list, such as a plain
    // scroll, skips both steps. The removal step looks tables up in _tableRows and must follow the
    // update.
    if (controller.rowList() != _seenRows) {
        _followTableRows(controller.rowList());
        _removeMissingPagedTableSurfaces();
    }
    if (auto *paged = dynamic_cast<EditorPagedViewportLayout *>(&frame.layout)) {
        // Continuous panels have no place on the pages, so they go before the surfaces are placed.
        // Leaving the paged mode is handled separately, by forgetPagedTables.
        for (auto it = _inlineTables.begin(); it != _inlineTables.end(); it = _inlineTables.erase(it))
            _discardLater(it.value());
        _placePaged(frame, *paged);
    } else {
        _placeContinuous(frame);
    }
    _placeOverlays(frame);
}

void CreatorEditorTables::_forgetControllerIfSwapped()
{
    if (_view._configuration.controller == _controller)
        return;
    // Runs while the surface and snapshot maps are still filled, since _dropAll empties them. The
    // old views are destroyed before _controller and _store take their new values.
    _retainDraftsBeforeSwap();
    _dropAll(true);
    _controller = _view._configuration.controller;
    _store = _view._ownedPendingTableDrafts();
    // With no previous list to compare against, _followTableRows rebuilds its index from scratch.
    _seenRows = nullptr;
    _scheduleTableCompositionReport();
}

// Copies the widget pointers and empties the shared maps before the first widget goes, because
// destructors can call back into this host and must not meet half-cleared state. With now set,
// widgets are deleted on the spot; otherwise they are hidden and deleted by the event loop.
void CreatorEditorTables::_dropAll(bool now)
{
    QList<QWidget *> widgets;
    for (const QPointer<EditorTableViewport> &table : std::as_const(_inlineTables))
        widgets.append(table);
    for (const QPointer<EditorPagedTableSurface> &surface : std::as_const(_pagedSurfaces))
        widgets.append(surface);
    for (const RetainedDraft &entry : std::as_const(_retained))
        widgets.append(entry.surface);
    _inlineTables.clear();
    _pagedSurfaces.clear();
    _pagedSnapshots.clear();
    _retained.clear();
    _pagedActiveCells.clear();
    _activePagedTableRow.reset();
    _composingRows.clear();
    _handledMatchReveals.clear();
    // Once this is empty, a surface that reports having no draft while it is being destroyed finds
    // no published one, so the draft in the store is not removed.
    _publishedDrafts.clear();
    for (QWidget *widget : widgets) {
        if (now)
            delete widget;
        else
            _discardLater(widget);
    }
}

// Retained surfaces are left out on purpose of this cleanup: they hold input that has no other
// home, so _retained is not touched.
void CreatorEditorTables::forgetPagedTables()
{
    for (const QPointer<EditorPagedTableSurface> &surface : std::as_const(_pagedSurfaces))
        _discardLater(surface);
    _pagedSurfaces.clear();
    _pagedSnapshots.clear();
    _pagedActiveCells.clear();
    _activePagedTableRow.reset();
    _composingRows.clear();
    _scheduleTableCompositionReport();
}

// Works in passes: collect the visible table rows, add rows whose panel has an open cell editor,
// drop the remaining panels, then create or update one panel per collected row.
void CreatorEditorTables::_placeContinuous(const CreatorEditorTableFrame &frame)
{
    QList<EditorRowLayout> rows;
    QSet<int> collected;
    for (const EditorRowLayout &row : frame.rows) {
        if (row.tableRect && row.row.table()) {
            rows.append(row);
            collected.insert(row.row.key());
        }
    }
    // A table whose cell is being edited keeps its view while its row scrolls away.
    for (auto it = _inlineTables.cbegin(); it != _inlineTables.cend(); ++it) {
        if (collected.contains(it.key()) || !it.value() || !it.value()->hasOpenCellEditor())
            continue;
        const int index = _view._rowIndexForKey(it.key());
        // A row that is gone, or no longer holds a table, is not collected, so the next pass drops
        // its panel despite the open editor.
        if (index < 0 || index >= frame.layout.rows().size() || !frame.layout.rows()[index].table())
            continue;
        // The row is outside the frame's visible list, so its rectangle is computed separately;
        // the panel then moves out of sight with its row and the editor stays open.
        const EditorRowLayout row = frame.layout.layoutRow(index);
        if (row.tableRect) {
            rows.append(row);
            collected.insert(it.key());
        }
    }
    // An entry whose widget was destroyed elsewhere is erased too, and the last pass creates a new
    // panel if the row is still collected.
    for (auto it = _inlineTables.begin(); it != _inlineTables.end();) {
        if (collected.contains(it.key()) && it.value()) {
            ++it;
            continue;
        }
        _discardLater(it.value());
        it = _inlineTables.erase(it);
    }
    for (const EditorRowLayout &row : std::as_const(rows)) {
        EditorTableViewportConfiguration configuration = _continuousConfiguration(row, frame);
        // Indexing inserts a null pointer for a row seen for the first time, which leads to the
        // creation branch below.
        QPointer<EditorTableViewport> &table = _inlineTables[row.row.key()];
        if (table)
            table->setConfiguration(std::move(configuration));
        else
            table = new EditorTableViewport(std::move(configuration), frame.viewport);
        // Turns canvas coordinates into viewport ones: a table at y 950 with scrollTop 800 lands
        // at 150. Rounding goes outward, so a span from 150.4 to 300.2 covers 150 to 301 and no
        // edge is cut off.
        table->setGeometry(row.tableRect->translated(-frame.horizontalOffset, -frame.scrollTop).toAlignedRect());
        table->show();
    }
}

void CreatorEditorTables::_placePaged(const CreatorEditorTableFrame &frame, EditorPagedViewportLayout &layout)
{
    const EditorRowList &rows = layout.rows();
    QSet<int> indices;
    for (const EditorPagedTableBandProjection &band : layout.tableBandsForRange(frame.scrollTop, frame.viewHeight))
        indices.insert(band.sourceRowIndex);
    // Beyond the rows with a band in view, some rows need a surface even when scrolled away: those
    // composing text, the active one, those with pending changes or a matching stored draft, and
    // the one holding the current match. Dropping such a surface would lose its input or its
    // focus.
    QSet<int> keys = _composingRows;
    if (_activePagedTableRow)
        keys.insert(*_activePagedTableRow);
    for (auto it = _pagedSurfaces.cbegin(); it != _pagedSurfaces.cend(); ++it) {
        if (it.value() && it.value()->hasPendingChanges())
            keys.insert(it.key());
    }
    if (_store) {
        for (const EditorPendingTableDraftHandle &draft : _store->entries()) {
            if (_draftMatchesRow(*draft, draft->sourceRow().key()))
                keys.insert(draft->sourceRow().key());
        }
    }
    const std::optional<EditorContentMatch> current = _currentMatch();
    // A match inside a cell needs a live surface even off screen, because the surface is what
    // asks, through onRevealRect, for the cell to be scrolled into view.
    if (current && current->cellId)
        keys.insert(current->rowKey);
    for (const int key : std::as_const(keys)) {
        const int index = _view._rowIndexForKey(key);
        if (index >= 0)
            indices.insert(index);
    }
    // A set has no fixed order; sorting makes the surfaces be handled in document order.
    QList<int> ordered(indices.cbegin(), indices.cend());
    std::sort(ordered.begin(), ordered.end());

    // The canvas is at least as tall as the view: with a view of 900 and 600 for the content plus
    // its gap, the surface is 900 high.
    const double canvasHeight =
        std::max(frame.viewHeight, layout.totalHeight() + CreatorEditorViewport::kCanvasBottomGap);
    QSet<int> built;
    for (const int index : std::as_const(ordered)) {
        if (index < 0 || index >= rows.size() || !rows[index].table())
            continue;
        std::shared_ptr<const EditorMeasuredTableLayout> measured = layout.measuredTableForRow(index);
        // A skipped row is not added to built, so a surface it already has is dropped by the sweep
        // below.
        if (!measured)
            continue;
        const EditorRow &row = rows[index];
        const CreatorEditorPagedTableSnapshot snapshot{.controller = _controller,
                                                       .row = row,
                                                       .rows = _controller->rows(),
                                                       .tableLayout = std::move(measured),
                                                       .pagePlan = layout.pagePlan(),
                                                       .pageOriginX = layout.tableOriginX(),
                                                       .canvasWidth = frame.canvasWidth,
                                                       .canvasHeight = canvasHeight,
                                                       .visibleTop = frame.scrollTop,
                                                       .visibleHeight = frame.viewHeight,
                                                       .textScale = _view._effectiveTextScale()};
        // Kept after the frame as the record of the table this surface last showed. Later row
        // changes are compared with it, and a retained surface goes on using a copy.
        _pagedSnapshots.insert(row.key(), snapshot);
        EditorPagedTableSurfaceConfiguration configuration = _pagedConfiguration(snapshot);
        QPointer<EditorPagedTableSurface> &surface = _pagedSurfaces[row.key()];
        if (surface) {
            surface->setConfiguration(std::move(configuration));
        } else {
            // Must be read before the configuration is moved from. It records the restored draft
            // as this surface's own, so clearing it later in the surface also removes it from the
            // store.
            _publishedDrafts.insert(row.key(), configuration.restoreDraft);
            surface = new EditorPagedTableSurface(std::move(configuration), frame.viewport);
            // Below the view's own buttons and notices. Lowered once: lowering repaints the
            // whole canvas-sized surface, and the surfaces in view would take turns.
            surface->lower();
        }
        // A surface spans the whole canvas, so it is moved by the scroll offsets alone: scrollTop
        // 800 puts its top at -800.
        surface->move(QPointF(-frame.horizontalOffset, -frame.scrollTop).toPoint());
        surface->show();
        built.insert(row.key());
    }
    // A surface this frame does not need goes; what it held was kept above.
    for (auto it = _pagedSurfaces.begin(); it != _pagedSurfaces.end();) {
        if (built.contains(it.key())) {
            ++it;
            continue;
        }
        _discardLater(it.value());
        _pagedSnapshots.remove(it.key());
        _publishedDrafts.remove(it.key());
        it = _pagedSurfaces.erase(it);
    }
    // Retained surfaces keep the geometry of their snapshot but are configured again here, so they
    // pick up the view's current palette and clipboard.
    for (const RetainedDraft &entry : std::as_const(_retained)) {
        if (entry.surface)
            entry.surface->setConfiguration(_retainedConfiguration(entry));
    }
}

// --- Configurations -------------------------------------------------------------------------------

EditorTableViewportConfiguration CreatorEditorTables::_continuousConfiguration(const EditorRowLayout &layout,
                                                                               const CreatorEditorTableFrame &)
{
    // The layout must have both a tableRect and a table, which are dereferenced unchecked below;
    // _placeContinuous collects only such rows.
    const int key = layout.row.key();
    EditorDocumentController *controller = _controller;
    EditorPendingTableDraftStore *store = _store;
    const CreatorEditorViewportConfiguration &view = _view._configuration;
    const EditorViewportMemory &memory = *view.viewportMemory;
    // Null when nothing is remembered for this row; the panel then starts at offset 0.
    const double *horizontal = memory.tableHorizontalOffsets->peek(key);
    const EditorTableViewportPosition *vertical = memory.tableVerticalOffsets->peek(key);
    const bool suspended = _view._inputSuspended();
    const EditorPendingTableDraftHandle draft = _pendingTableDraftForRow(key);
    // Asked by callbacks before they touch shared state, so that one arriving after a swap does
    // not write under a row key that now belongs to another document.
    const auto owner = [this, controller, store] { return _isCurrentTableOwner(controller, store); };

    EditorTableViewportConfiguration configuration{
        .table = std::make_shared<const DocumentTable>(*layout.row.table()),
        .rowKey = key,
        .height = layout.tableRect->height(),
        .initialHorizontalOffset = horizontal ? *horizontal : 0,
        .initialVerticalOffset = vertical ? vertical->offset : 0,
        .initialAnchorRowIndex = vertical ? vertical->anchorRowIndex : 0,
        .findMatches = _tableFindMatches(key, true),
        .currentMatch = _currentMatch(),
        .matchRevealGeneration = _view._actions->find().matchRevealGeneration(),
        .handledMatchRevealGeneration = _handledMatchReveals.value(key),
        .onHorizontalOffsetChanged = [this, key, owner](double offset) {
            if (owner())
                _rememberTableScrollOffset(key, offset);
        },
        .onVerticalPositionChanged = [this, key, owner](const EditorTableViewportPosition &position) {
            if (owner())
                _rememberTableVerticalPosition(key, position);
        },
        .onMatchRevealHandled = [this, key, owner](int generation) {
            if (owner())
                _handledMatchReveals.insert(key, generation);
        },
        .onUndo = _historyStep(controller, store, false),
        .onRedo = _historyStep(controller, store, true),
        .onTableFocused = [this, key, controller, owner] {
            if (_view._inputSuspended() || _view._isTextComposing() || !owner())
                return;
            _view._cancelPositionRestore();
            // Looked up at focus time, not when the configuration was built, because rows inserted
            // above in the meantime shift the index. The selection then collapses to the start of
            // the table's line.
            const int index = _view._rowIndexForKey(key);
            if (index >= 0)
                controller->setSelection(EditorTextSelection::collapsed(controller->lineStarts()[index]));
        },
        .controller = controller,
        .row = layout.row,
        .sourceRows = controller->rows(),
        .pendingTableDrafts = store,
        .clipboard = view.clipboard,
        .textStyle = view.textStyle,
        .textScale = _view._effectiveTextScale(),
        .onCompositionChanged = [this, key, owner](bool composing) {
            if (owner())
                _handleCompositionChanged(key, composing);
        },
        .showMessage = _messageSink(),
        .colors = EditorTableColors::fromPalette(_view.palette()),
    };
    // The callback stays unset while text is composed, changes are pending or input is suspended.
    // When set, it tests the view's handler again, as the view's configuration can change before
    // the click.
    if (view.onEditTable && !_view.hasActiveComposition() && !_view.hasPendingTableChanges() && !suspended)
        configuration.onOpenTableEditor = [this, key, owner] {
            if (owner() && _view._configuration.onEditTable)
                _view._configuration.onEditTable(key);
        };
    // A stored draft that no longer matches the row blocks editing: without onTableChanged the
    // panel has no way to commit over it. Commits are also withheld when the configuration names a
    // draft store but this host has none.
    const bool draftFits = !draft || _draftMatchesRow(*draft, key);
    if (view.onTableChanged && !_view._isTextComposing() && !suspended && draftFits &&
        !(view.pendingTableDrafts && !store))
        configuration.onTableChanged = [this, key, controller, store](const DocumentTable &source,
                                                                      const DocumentTable &candidate) {
            return _applyPagedTableChange(key, source, candidate, controller, store);
        };
    return configuration;
}

// The part common to live and retained surfaces. Geometry, row and row list come from the
// snapshot, while clipboard, controller and colours are the view's present ones; callers set
// sourceController themselves, as it can differ from the current controller.
EditorPagedTableSurfaceConfiguration CreatorEditorTables::_projection(const CreatorEditorPagedTableSnapshot &snapshot)
{
    return {.tableLayout = snapshot.tableLayout,
            .pagePlan = snapshot.pagePlan,
            .pageOriginX = snapshot.pageOriginX,
            .visibleTop = snapshot.visibleTop,
            .visibleHeight = snapshot.visibleHeight,
            .canvasWidth = snapshot.canvasWidth,
            .canvasHeight = snapshot.canvasHeight,
            .textScale = snapshot.textScale,
            .clipboard = _view._configuration.clipboard,
            .row = snapshot.row,
            .sourceRows = snapshot.rows,
            .controller = _view._configuration.controller,
            .showMessage = _messageSink(),
            .colors = paperTableColors(_view.palette())};
}

EditorPagedTableSurfaceConfiguration
CreatorEditorTables::_pagedConfiguration(const CreatorEditorPagedTableSnapshot &snapshot)
{
    const int key = snapshot.row.key();
    EditorDocumentController *controller = _controller;
    EditorPendingTableDraftStore *store = _store;
    const CreatorEditorViewportConfiguration &view = _view._configuration;
    const auto owner = [this, controller, store] { return _isCurrentTableOwner(controller, store); };
    const EditorPendingTableDraftHandle draft = _pendingTableDraftForRow(key);
    const bool draftFits = !draft || _draftMatchesRow(*draft, key);
    const std::optional<EditorContentMatch> current = _currentMatch();

    EditorPagedTableSurfaceConfiguration configuration = _projection(snapshot);
    configuration.onUndo = _historyStep(controller, store, false);
    configuration.onRedo = _historyStep(controller, store, true);
    configuration.findMatches = _tableFindMatches(key, false);
    // The match goes only to the surface of its own row, and only when it lies in a cell; other
    // surfaces get none.
    configuration.currentMatch = current && current->cellId && current->rowKey == key ? current : std::nullopt;
    configuration.matchRevealGeneration = _view._actions->find().matchRevealGeneration();
    // Kept by row key outside the surface, so a surface rebuilt for the same row learns that this
    // reveal was already handled and does not scroll again. The default for a new row is 0.
    configuration.handledMatchRevealGeneration = _handledMatchReveals.value(key);
    configuration.onMatchRevealHandled = [this, key, owner](int generation) {
        if (owner())
            _handledMatchReveals.insert(key, generation);
    };
    configuration.onRevealRect = [this, owner](const QRectF &rect) {
        if (owner())
            _revealPagedTableRect(rect);
    };
    configuration.onActiveCellChanged = [this, key, owner](const std::optional<QString> &cellId) {
        if (owner())
            _handleActiveCellChanged(key, cellId);
    };
    configuration.onCompositionChanged = [this, key, owner](bool composing) {
        if (owner())
            _handleCompositionChanged(key, composing);
    };
    // A draft that no longer fits is not put back into the cells, and the same flag leaves
    // onTableChanged unset below.
    configuration.restoreDraft = draftFits ? draft : nullptr;
    configuration.sourceController = store ? store->controller() : controller;
    if (view.onTableChanged && !_view._inputSuspended() && draftFits && !(view.pendingTableDrafts && !store))
        configuration.onTableChanged = [this, key, controller, store](const DocumentTable &source,
                                                                      const DocumentTable &candidate) {
            return _applyPagedTableChange(key, source, candidate, controller, store);
        };
    if (store) {
        const QString tableId = snapshot.row.table()->id();
        configuration.onPendingDraftChanged = [this, key, tableId, draftFits, store,
                                               owner](const EditorPendingTableDraftHandle &next) {
            if (!owner())
                return;
            // The draft this surface last published. A null report removes just that one, and
            // nothing when the surface had published none.
            EditorPendingTableDraftHandle &published = _publishedDrafts[key];
            if (!next) {
                if (published)
                    store->remove(key, published->sourceTable().id(), published);
                published = nullptr;
                return;
            }
            // A draft for another row or table, or from a surface built over a draft that did not
            // fit, is not stored, and the published one stays as it was.
            if (!draftFits || next->sourceRow().key() != key || next->sourceTable().id() != tableId)
                return;
            published = next;
            store->retain(next);
        };
    }
    return configuration;
}

// Configures a surface that outlived its table. Its commits take the orphan path and are
// identified by the surface, since the row key may no longer lead to a table. Reveal and
// active-cell reports do nothing because it has no place on the pages, while compositions are
// still reported.
EditorPagedTableSurfaceConfiguration CreatorEditorTables::_retainedConfiguration(const RetainedDraft &entry)
{
    // The callback is handed to the surface it refers to; the guarded pointer turns null if that
    // surface is destroyed.
    const QPointer<EditorPagedTableSurface> surface = entry.surface;
    const int key = entry.rowKey;
    EditorPagedTableSurfaceConfiguration configuration = _projection(entry.snapshot);
    configuration.onTableChanged = [this, surface](const DocumentTable &source, const DocumentTable &changed) {
        return _applyOrphanPagedTableChange(surface, source, changed);
    };
    configuration.onRevealRect = [](const QRectF &) {};
    configuration.onActiveCellChanged = [](const std::optional<QString> &) {};
    configuration.onCompositionChanged = [this, key](bool composing) { _handleCompositionChanged(key, composing); };
    configuration.sourceController = entry.snapshot.controller;
    return configuration;
}

// Builds the undo or redo callback of one table view. The captured controller is used only after
// the ownership test, so a view left over from a swap cannot step another document's history.
std::function<void()> CreatorEditorTables::_historyStep(EditorDocumentController *controller,
                                                       EditorPendingTableDraftStore *store, bool redo)
{
    return [this, controller, store, redo] {
        if (_view._inputSuspended() || !_isCurrentTableOwner(controller, store))
            return;
        if (redo)
            controller->redo();
        else
            controller->undo();
    };
}

EditorMessageSink CreatorEditorTables::_messageSink()
{
    // The duration passed by the table view is dropped; the view's own message call decides how
    // long to show it.
    return [this](const QString &message, std::chrono::milliseconds) { _view._showMessage(message); };
}

// --- Tables that went away --------------------------------------------------------------------------

void CreatorEditorTables::_followTableRows(const std::shared_ptr<const EditorRowList> &rows)
{
    // A keystroke replaces a few rows: only theirs change, and the rest are read once per controller.
    if (!_seenRows) {
        _tableRows.clear();
        for (const EditorRow &row : *rows)
            if (row.table())
                _tableRows.insert(row.key(), row);
    } else {
        const EditorRowReplacement change = editorRowsDifference(*_seenRows, *rows);
        // Old rows go out before new ones come in, because a replaced row can keep its key. If
        // index 2 of five rows changes, first is 2 and end is 3: that one key is removed, then
        // inserted again when its new row still holds a table. In the other order the fresh entry
        // would be lost.
        for (int i = change.first; i < change.end; ++i)
            _tableRows.remove((*_seenRows)[i].key());
        for (const EditorRow &row : change.rows)
            if (row.table())
                _tableRows.insert(row.key(), row);
    }
    _seenRows = rows;
}

// Checks each paged surface against the current table rows after a change of the list. A surface
// stays if its table and active cell still exist and no pending edit conflicts; otherwise it is
// asked to commit, and whatever it cannot hand over is preserved before the surface is dropped.
void CreatorEditorTables::_removeMissingPagedTableSurfaces()
{
    if (_pagedSurfaces.isEmpty())
        return;
    const QHash<int, EditorRow> &tableRows = _tableRows;
    // A copy of the keys, because dropping a surface removes its entry from the map during the
    // loop.
    const QList<int> keys = _pagedSurfaces.keys();
    for (const int key : keys) {
        if (_applyingTableRows.contains(key))
            continue;
        const auto snapshot = _pagedSnapshots.constFind(key);
        // With no snapshot there is nothing to compare, so the only question is whether the row
        // still holds a table.
        if (snapshot == _pagedSnapshots.cend()) {
            if (!tableRows.contains(key))
                _dropPagedTableSurface(key);
            continue;
        }
        EditorPagedTableSurface *surface = _pagedSurfaces.value(key);
        const auto row = tableRows.constFind(key);
        // Null when the row is gone or has stopped being a table, as _tableRows holds table rows
        // only.
        const DocumentTable *table = row != tableRows.cend() ? &*row->table() : nullptr;
        const std::optional<QString> cellId = surface ? surface->activeCellId() : std::nullopt;
        if (table && table->id() == snapshot->tableLayout->table().id() &&
            (!cellId || findEditorTableCell(*table, *cellId))) {
            // Pending input is at risk only if the content moved under it. If one cell has an open
            // edit and another cell was changed elsewhere, the encodings differ and the surface
            // goes on to the flush.
            const bool untouched = !surface || !cellId || !surface->hasPendingChanges() ||
                                   table->encode() == snapshot->tableLayout->table().encode();
            if (untouched)
                continue;
        }
        // With the surface already gone nothing can be flushed; the edit then counts as accepted
        // unless the row was still composing.
        const bool accepted = surface ? surface->flushActiveCell() : !_composingRows.contains(key);
        // A successful flush is not enough: a composition or change still open afterwards also
        // counts as unaccepted.
        const bool unaccepted = surface && (surface->isComposing() || surface->hasPendingChanges() || !accepted);
        if (unaccepted) {
            const bool stored = static_cast<bool>(_pendingTableDraftForRow(key));
            if (!stored) {
                surface->hide();
                _retained.append({key, surface, *snapshot});
                // Clears the map entry so that the drop below finds null and leaves the surface
                // alive; from here on _retained keeps track of it, with its own copy of the
                // snapshot.
                _pagedSurfaces[key] = nullptr;
            }
            _scheduleFlushWarning(u"Tablo kaynağı değişti. Bekleyen hücre metni korunuyor; kopyalayıp silmeden önce "
                                  u"kaynağı geri yükleyin."_s);
        } else if (!accepted) {
            // Reached only when no surface is left and the row was still composing, since a
            // present surface with a refused flush takes the branch above.
            _scheduleFlushWarning(u"Tablo kaynağı değişti; son hücre düzenlemesi uygulanamadı."_s);
        }
        _dropPagedTableSurface(key);
    }
}

void CreatorEditorTables::_dropPagedTableSurface(int rowKey)
{
    _discardLater(_pagedSurfaces.take(rowKey));
    _pagedSnapshots.remove(rowKey);
    _pagedActiveCells.remove(rowKey);
    _publishedDrafts.remove(rowKey);
    // The composing mark outlives the surface while the row still exists, and is cleared here only
    // once the key no longer resolves to a row.
    if (_view._rowIndexForKey(rowKey) < 0)
        _composingRows.remove(rowKey);
    // An empty optional compares unequal to any key, so no separate test is needed.
    if (_activePagedTableRow == rowKey)
        _activePagedTableRow.reset();
}

} // namespace orvel
