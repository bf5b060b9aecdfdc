/*
 * Carries edits from table views to the view's owner, keeps account of text not yet accepted, and
 * freezes and thaws table input around a document transition. An edit passes through one of the
 * apply methods, which check that its source still stands and then call onTableChanged; a returned
 * string is the refusal, an empty optional means accepted. The questions about pending text,
 * unaccepted text and compositions combine the draft store, the live table views and the retained
 * surfaces. Repaints, composition reports, warnings and reveals wait for a post-frame callback.
 * Suspension comes first in a transition, because a rollback thaws just what the last suspension
 * recorded.
 */
#include "core/errors/errors.h"
#include "editor/cells/editor_cell_editable.h"
#include "editor/actions/editor_actions.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/find/editor_find_state.h"
#include "editor/view/creator_editor_table_drafts.h"
#include "editor/view/creator_editor_tables.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The memory keeps this many table rows' positions, the most recently moved ones.
constexpr qsizetype kRememberedTablePositions = 128;

// Stores the value, then drops the oldest entries until the limit holds. With 128 rows remembered,
// a 129th distinct row pushes out one; storing a row already present adds no entry and so evicts
// nothing.
template <class Map, class Value> void rememberNewest(Map &map, int rowKey, Value value)
{
    map.insert(rowKey, std::move(value));
    while (map.size() > kRememberedTablePositions)
        map.takeOldest();
}

} // namespace

// --- Owners and changes ----------------------------------------------------------------------------

bool CreatorEditorTables::_isCurrentTableOwner(const EditorDocumentController *controller,
                                               const EditorPendingTableDraftStore *store) const
{
    // A null store passes only when the view owns none either. A store that is given must be the
    // view's own and also belong to that same controller.
    return controller == _view._configuration.controller && store == _view._ownedPendingTableDrafts() &&
           (!store || store->controller() == controller);
}

// Returns the reason for a refusal, or whatever the owner's callback answers. The refusals are
// ordered: a transition under way, then a changed session, then a view without a change callback.
// The callback is not reached once one of them applies.
std::optional<QString> CreatorEditorTables::_applyPagedTableChange(int rowKey, const DocumentTable &source,
                                                                   const DocumentTable &candidate,
                                                                   const EditorDocumentController *expectedController,
                                                                   const EditorPendingTableDraftStore *expectedStore,
                                                                   bool checkExpectations)
{
    const CreatorEditorViewportConfiguration &view = _view._configuration;
    if (_view._inputSuspended())
        return u"Belge geçişi sırasında tablo düzenlenemez."_s;
    if (checkExpectations &&
        (expectedController != view.controller || !_isCurrentTableOwner(expectedController, expectedStore)))
        return u"Kaynak belge oturumu değişti."_s;
    // Without expectations there is no controller or store to compare, so this is the session
    // check that remains: a view configured with a draft store it does not own is refused.
    if (!checkExpectations && view.pendingTableDrafts && !_view._ownedPendingTableDrafts())
        return u"Kaynak belge oturumu değişti."_s;
    if (!view.onTableChanged)
        return u"Bu tablo artık düzenlenemiyor."_s;
    // The row is marked as applying just while the owner's callback runs, so code reached from
    // that callback can tell that the change to this row comes from its own table.
    _applyingTableRows.insert(rowKey);
    struct Applied {
        QSet<int> &rows;
        int key;
        // The destructor clears the mark on return and also when the callback throws; a mark left
        // behind would keep the row looking busy.
        ~Applied() { rows.remove(key); }
    } applied{_applyingTableRows, rowKey};
    return view.onTableChanged(rowKey, source, candidate);
}

// Applies text from a surface whose table had vanished, which works only if the table is back in
// the document. The surface is looked up by pointer among the retained entries, since its row key
// alone does not show which surface asks.
std::optional<QString> CreatorEditorTables::_applyOrphanPagedTableChange(const EditorPagedTableSurface *surface,
                                                                         const DocumentTable &source,
                                                                         const DocumentTable &changed)
{
    const auto entry = std::find_if(_retained.cbegin(), _retained.cend(),
                                    [surface](const RetainedDraft &retained) { return retained.surface == surface; });
    // The snapshot remembers the controller the surface was last built for; a draft from another
    // document must not land in this one, even where row keys coincide.
    if (entry == _retained.cend() || entry->snapshot.controller != _view._configuration.controller)
        return u"Kaynak tablo artık bu belge oturumunda yok."_s;
    const int index = _view._rowIndexForKey(entry->rowKey);
    // One branch yields a temporary, so the conditional does too, and binding it to a const
    // reference keeps it alive to the end of the method. A row that is gone, index below 0, gives
    // an empty optional and is refused below.
    const std::optional<DocumentTable> &table =
        index >= 0 ? _controller->rows()[index].table() : std::optional<DocumentTable>();
    // The id shows that it is the same table as before, the fingerprint that its content is still
    // what the draft started from. Either one differing means the draft would overwrite something
    // it never saw.
    if (!table || table->id() != entry->snapshot.tableLayout->table().id() ||
        table->fingerprint() != source.fingerprint())
        return u"Kaynak tablo değişti; taslak yeni tabloya uygulanmadı."_s;
    if (!_view._configuration.onTableChanged)
        return u"Bu tablo artık düzenlenemiyor."_s;
    return _view._configuration.onTableChanged(entry->rowKey, source, changed);
}

std::optional<QString> CreatorEditorTables::_applyPagedTableStructureChange(int rowKey, const DocumentTable &source,
                                                                            const DocumentTable &candidate)
{
    // A structure change waits for open compositions anywhere in the view, not just in this row.
    // This refusal is returned without being shown, unlike the ones that come back from the apply
    // step.
    if (_view._inputSuspended() || !_view._configuration.onTableChanged || _view.hasActiveComposition())
        return u"Hücre düzenlemesi sürüyor."_s;
    // The two null pointers are not compared, because the last argument turns the expectation
    // check off.
    std::optional<QString> refusal = _applyPagedTableChange(rowKey, source, candidate, nullptr, nullptr, false);
    if (refusal)
        _view._showMessage(*refusal);
    else
        _view._scheduleGeometry();
    return refusal;
}

// --- Drafts -------------------------------------------------------------------------------------------

EditorPendingTableDraftHandle CreatorEditorTables::_pendingTableDraftForRow(int rowKey) const
{
    if (!_store)
        return nullptr;
    // Matches by row key alone and takes the first hit in store order. Whether the draft still
    // fits the row's present table is a separate question, answered by _draftMatchesRow.
    for (const EditorPendingTableDraftHandle &draft : _store->entries()) {
        if (draft->sourceRow().key() == rowKey)
            return draft;
    }
    return nullptr;
}

bool CreatorEditorTables::_draftMatchesRow(const EditorPendingTableDraft &draft, int rowKey) const
{
    const int index = _view._rowIndexForKey(rowKey);
    // A row that no longer exists has a negative index and matches nothing; the index test must
    // come first, as it guards the access to the rows.
    return index >= 0 && pendingTableDraftMatchesSource(draft, _controller->rows()[index]);
}

QList<EditorPendingTableDraftHandle> CreatorEditorTables::_orphanPendingTableDrafts() const
{
    QList<EditorPendingTableDraftHandle> orphans;
    if (!_store)
        return orphans;
    // A draft is an orphan when its row is gone, and also when the row is still there but its
    // table no longer matches the draft's source.
    for (const EditorPendingTableDraftHandle &draft : _store->entries()) {
        if (!_draftMatchesRow(*draft, draft->sourceRow().key()))
            orphans.append(draft);
    }
    return orphans;
}

void CreatorEditorTables::_retainDraftsBeforeSwap()
{
    // Text a cell still holds for the old document stays a draft in the old document's store.
    if (!_store)
        return;
    // Live and retained surfaces go into one list, so both are treated by the same rule below.
    QList<std::pair<int, EditorPagedTableSurface *>> surfaces;
    for (auto it = _pagedSurfaces.cbegin(); it != _pagedSurfaces.cend(); ++it)
        surfaces.append({it.key(), it.value()});
    for (const RetainedDraft &entry : std::as_const(_retained))
        surfaces.append({entry.rowKey, entry.surface});
    for (const auto &[key, surface] : std::as_const(surfaces)) {
        const EditorPendingTableDraftHandle draft = surface ? surface->unacceptedInputDraft() : nullptr;
        // A row that already has a draft in the store keeps that one; the surface's text does not
        // replace it.
        if (!draft || _pendingTableDraftForRow(key))
            continue;
        try {
            _store->retain(draft);
        } catch (const OrvelError &) {
        }
    }
}

// --- Flushing and pending input ------------------------------------------------------------------------

bool CreatorEditorTables::flushTables()
{
    bool flushed = true;
    // A retained surface alone makes the result false, whatever the other tables answer, since its
    // text has no table to go to.
    if (!_retained.isEmpty()) {
        _scheduleFlushWarning(u"Tablosu kaldırılan hücrede bekleyen metin korunuyor. Kaynak geri getirilemezse "
                              u"değişikliği kopyalayıp silin."_s);
        flushed = false;
    }
    for (auto it = _pagedSurfaces.cbegin(); it != _pagedSurfaces.cend(); ++it) {
        // A surface that was destroyed cannot be flushed. Its row counts against the result only
        // if a composition was still noted for it.
        if (!it.value()) {
            flushed = flushed && !_composingRows.contains(it.key());
        } else if (!it.value()->flushActiveCell()) {
            _scheduleFlushWarning(u"Tablo hücresindeki son düzenleme kaydedilemedi. Hücreyi açıp değişikliği "
                                  u"yeniden denetleyin."_s);
            flushed = false;
        }
    }
    for (const QPointer<EditorTableViewport> &table : std::as_const(_inlineTables))
        flushed = flushed && (!table || table->flushActiveCell());
    for (const RetainedDraft &entry : std::as_const(_retained))
        flushed = flushed && entry.surface && entry.surface->flushActiveCell();
    // Flushed cells are not enough: a draft waiting in the store still means that some text has
    // not reached the document.
    if (_store && _store->isNotEmpty())
        flushed = false;
    // Another controller: what the tables held stays in its drafts, and they make way.
    _forgetControllerIfSwapped();
    return flushed;
}

// Broader than hasUnacceptedTableInput: a draft of whatever controller counts here, and so does a
// retained entry even when its surface no longer exists.
bool CreatorEditorTables::hasPendingTableChanges() const
{
    if (_store && _store->isNotEmpty())
        return true;
    if (!_retained.isEmpty())
        return true;
    for (const QPointer<EditorTableViewport> &table : _inlineTables) {
        if (table && table->holdsPendingSourceTable())
            return true;
    }
    for (auto it = _pagedSurfaces.cbegin(); it != _pagedSurfaces.cend(); ++it) {
        if (it.value() ? it.value()->hasPendingChanges() : _composingRows.contains(it.key()))
            return true;
    }
    return false;
}

// Asks the store about the view's present controller only, and a retained entry counts just while
// its surface lives and reports unaccepted changes.
bool CreatorEditorTables::hasUnacceptedTableInput() const
{
    if (_store && _store->hasUnacceptedChangesFor(_view._configuration.controller))
        return true;
    for (const QPointer<EditorTableViewport> &table : _inlineTables) {
        if (table && table->hasUnacceptedChanges())
            return true;
    }
    for (const QPointer<EditorPagedTableSurface> &surface : _pagedSurfaces) {
        if (surface && surface->hasUnacceptedChanges())
            return true;
    }
    return std::any_of(_retained.cbegin(), _retained.cend(), [](const RetainedDraft &entry) {
        return entry.surface && entry.surface->hasUnacceptedChanges();
    });
}

bool CreatorEditorTables::hasActiveComposition() const
{
    // The noted rows cover a surface that went away in the middle of a composition; asking the
    // views below covers a composition that has not been noted here.
    if (!_composingRows.isEmpty())
        return true;
    for (const QPointer<EditorTableViewport> &table : _inlineTables) {
        if (table && table->isComposing())
            return true;
    }
    for (const QPointer<EditorPagedTableSurface> &surface : _pagedSurfaces) {
        if (surface && surface->isComposing())
            return true;
    }
    return std::any_of(_retained.cbegin(), _retained.cend(),
                       [](const RetainedDraft &entry) { return entry.surface && entry.surface->isComposing(); });
}

bool CreatorEditorTables::hasFocusedCell() const
{
    // A header button with the focus edits nothing; a cell editor does.
    const QWidget *focused = QApplication::focusWidget();
    // The cell editor itself must hold the focus. Comparing with a null editor is ruled out first,
    // and no focus at all answers false.
    return focused && std::any_of(_inlineTables.cbegin(), _inlineTables.cend(), [focused](const auto &table) {
               return table && table->cellEditor() && table->cellEditor() == focused;
           });
}

void CreatorEditorTables::_scheduleFlushWarning(const QString &message)
{
    // The message is captured by value because the callback runs after the caller's string may be
    // gone.
    _view._addPostFrameCallback([this, message] { _view._showMessage(message); });
}

// --- Compositions, active cells and reveals -----------------------------------------------------------------

void CreatorEditorTables::_handleCompositionChanged(int rowKey, bool composing)
{
    if (composing)
        _composingRows.insert(rowKey);
    else
        _composingRows.remove(rowKey);
    // Several changes before the callback runs share one refresh. The callback asks for the state
    // at that time, so it does not matter which change scheduled it.
    if (!_compositionRefreshScheduled) {
        _compositionRefreshScheduled = true;
        _view._addPostFrameCallback([this] {
            _compositionRefreshScheduled = false;
            _view._markNeedsBuild();
            // A mode switch held back by the composition goes through once none is open.
            if (!_view.hasActiveComposition() && _view._effectivePaperMode != _view._configuration.paperMode)
                _view._switchPaperMode(_view._configuration.paperMode);
        });
    }
    _scheduleTableCompositionReport();
}

void CreatorEditorTables::_scheduleTableCompositionReport()
{
    if (_compositionReportScheduled)
        return;
    _compositionReportScheduled = true;
    _view._addPostFrameCallback([this] {
        _compositionReportScheduled = false;
        const bool composing = hasActiveComposition();
        // Only a difference from the last report goes out. If a composition starts and ends before
        // this runs, the state is false, the last report was false, and the owner hears nothing.
        if (_lastReportedComposition == composing)
            return;
        _lastReportedComposition = composing;
        if (_view._configuration.onTableCompositionChanged)
            _view._configuration.onTableCompositionChanged(composing);
    });
}

void CreatorEditorTables::_handleActiveCellChanged(int rowKey, const std::optional<QString> &cellId)
{
    // Losing the active cell does not clear the remembered cell or row; they stay until another
    // cell becomes active. The rebuild is scheduled in both cases.
    if (cellId) {
        _pagedActiveCells.insert(rowKey, *cellId);
        _activePagedTableRow = rowKey;
    }
    if (_activeCellRebuildScheduled)
        return;
    _activeCellRebuildScheduled = true;
    _view._addPostFrameCallback([this] {
        _activeCellRebuildScheduled = false;
        _view._markNeedsBuild();
    });
}

// Scrolls as little as needed to bring the rect inside the margins. Offset and height are read in
// the callback, so scrolling done in the meantime is taken into account.
void CreatorEditorTables::_revealPagedTableRect(const QRectF &rect)
{
    _view._addPostFrameCallback([this, rect] {
        if (!_view._scrollAttached)
            return;
        _view._revealHorizontalCaret(rect);
        const double height = _view._viewHeight;
        double offset = _view._verticalOffset;
        // Say the offset is 100, the height 600 and the margin 20. A bottom at 750 lies past 680
        // and gives 750 - 600 + 20 = 170; a top at 90 lies above 120 and gives 70. A rect that
        // crosses both limits follows its bottom edge.
        if (rect.bottom() > offset + height - CreatorEditorViewport::kRevealMargin)
            offset = rect.bottom() - height + CreatorEditorViewport::kRevealMargin;
        else if (rect.top() < offset + CreatorEditorViewport::kRevealMargin)
            offset = rect.top() - CreatorEditorViewport::kRevealMargin;
        _view._jumpTo(offset);
        _view._scheduleGeometry();
    });
}

void CreatorEditorTables::_rememberTableScrollOffset(int rowKey, double offset)
{
    // NaN and infinite offsets are ignored, leaving the earlier value in place; a negative one is
    // stored as 0.
    if (std::isfinite(offset))
        rememberNewest(*_view._configuration.viewportMemory->tableHorizontalOffsets, rowKey, std::max(offset, 0.0));
}

void CreatorEditorTables::_rememberTableVerticalPosition(int rowKey, const EditorTableViewportPosition &position)
{
    if (std::isfinite(position.offset))
        rememberNewest(*_view._configuration.viewportMemory->tableVerticalOffsets, rowKey, position);
}

std::optional<EditorContentMatch> CreatorEditorTables::_currentMatch() const
{
    return _view._actions->find().currentMatch();
}

QList<EditorContentMatch> CreatorEditorTables::_tableFindMatches(int rowKey, bool revealedAlone) const
{
    const EditorFindState &find = _view._actions->find();
    if (revealedAlone)
        return find.tableFindMatches(rowKey);
    QList<EditorContentMatch> matches;
    // A closed panel highlights nothing, though it may still hold matches. The branch above does
    // not ask whether the panel is open.
    if (!find.isOpen())
        return matches;
    for (const EditorContentMatch &match : find.matches()) {
        // A match needs both a cell and this row. With matches in a cell of row 4, in row 4
        // outside a cell and in a cell of row 7, asking for row 4 gives the first alone.
        if (match.cellId && match.rowKey == rowKey)
            matches.append(match);
    }
    return matches;
}

// --- Editor transitions ----------------------------------------------------------------------------------

bool CreatorEditorTables::suspendInputForTransition(EditorDocumentController &controller)
{
    // Every table view is asked, whatever the others answer: the paged surfaces, the continuous
    // tables, the retained surfaces. The ones this call froze are remembered, so a refused
    // transition thaws exactly them.
    bool agreed = true;
    _newlyFrozenSurfaces.clear();
    _newlyFrozenTables.clear();
    const auto freeze = [&](auto *view, auto &newlyFrozen) {
        if (!view)
            return;
        // Read before the call, since afterwards a view frozen earlier looks the same as one
        // frozen now, and a rollback would thaw a view that this transition did not freeze.
        const bool wasFrozen = view->isFrozenFor(controller);
        // The call stands to the left of && so that it runs even after another view has refused.
        agreed = view->suspendInputForTransition(controller) && agreed;
        // Asks the view for its state instead of relying on its answer: a view that refuses but
        // ends up frozen is recorded too.
        if (!wasFrozen && view->isFrozenFor(controller))
            newlyFrozen.append(view);
    };
    // The loop runs over a copy of the pointers, so a view that adds or removes tables while
    // answering does not disturb the iteration.
    for (const QPointer<EditorPagedTableSurface> &surface : QList(_pagedSurfaces.cbegin(), _pagedSurfaces.cend()))
        freeze(surface.data(), _newlyFrozenSurfaces);
    for (const QPointer<EditorTableViewport> &table : QList(_inlineTables.cbegin(), _inlineTables.cend()))
        freeze(table.data(), _newlyFrozenTables);
    for (EditorPagedTableSurface *surface : retainedSurfaces())
        freeze(surface, _newlyFrozenSurfaces);
    return agreed;
}

void CreatorEditorTables::rollBackInputSuspension(EditorDocumentController &controller)
{
    // The list is emptied before the first view is called, so a second rollback finds nothing to
    // do. Views destroyed since the suspension show as null and are passed over.
    for (const QPointer<EditorPagedTableSurface> &surface : std::exchange(_newlyFrozenSurfaces, {})) {
        if (surface)
            surface->rollBackInputSuspension(controller);
    }
    for (const QPointer<EditorTableViewport> &table : std::exchange(_newlyFrozenTables, {})) {
        if (table)
            table->rollBackInputSuspension(controller);
    }
}

bool CreatorEditorTables::resumeInputAfterTransition(EditorDocumentController &controller)
{
    // Every table view is thawed even when one refuses, so none stays dead behind the others.
    bool agreed = true;
    // Once input resumes, the record of the suspension is void; a later rollback must not act on
    // it. Unlike a rollback, this call goes to views that were already frozen before the last
    // suspension as well.
    _newlyFrozenSurfaces.clear();
    _newlyFrozenTables.clear();
    for (const QPointer<EditorPagedTableSurface> &surface : QList(_pagedSurfaces.cbegin(), _pagedSurfaces.cend()))
        agreed = (!surface || surface->resumeInputAfterTransition(controller)) && agreed;
    for (const QPointer<EditorTableViewport> &table : QList(_inlineTables.cbegin(), _inlineTables.cend()))
        agreed = (!table || table->resumeInputAfterTransition(controller)) && agreed;
    for (EditorPagedTableSurface *surface : retainedSurfaces())
        agreed = surface->resumeInputAfterTransition(controller) && agreed;
    return agreed;
}

} // namespace orvel
