/*
 * Remembers where the reader was in each column and saves it through the store. Editors report a
 * position to _viewDetached, which files it under the column id and schedules a write 180 ms
 * later; _writeViewPosition then collects the mounted editors' positions and sends them all
 * together. _positionWriteGeneration ties the steps together: raising it makes writes scheduled
 * earlier give up.
 */
#include "features/notes/note_document_page.h"

#include "domain/repositories/notes_store_port.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/notes/note_workspace_position.h"

#include <algorithm>

namespace orvel {

// The page and the session must agree on store, binding and note id, otherwise a late callback
// could save one note's position under another. The null test stands before the session is
// dereferenced.
bool NoteDocumentPage::_canPersistPosition(const SessionPtr &session) const
{
    return !_frozen && !_retired && _parameters.bindingReady && session && session == _session
           && _parameters.store.get() == &session->store() && _parameters.binding == session->storeSession()
           && _parameters.noteId == session->storedDocument().summary.id() && !session->isRetired();
}

QStringList NoteDocumentPage::_liveColumnIds(const SessionPtr &session) const
{
    QStringList ids;
    for (const TextDocumentColumn &column : session->columns())
        ids << column.id();
    return ids;
}

void NoteDocumentPage::_captureMountedViewPositions(const SessionPtr &session)
{
    if (!_canPersistPosition(session))
        return;
    // _paneKeys is keyed by index while _viewPositions is keyed by column id, so this list
    // translates between them. Indexes outside the current columns are skipped, as are null
    // editors.
    const QStringList live = _liveColumnIds(session);
    for (const auto &[index, editor] : _paneKeys) {
        if (index < 0 || index >= live.size() || !editor)
            continue;
        const std::optional<EditorViewPosition> position = editor->captureViewPosition();
        if (position && NoteWorkspacePosition::isPortableAnchored(*position))
            _viewPositions[live[index]] = *position;
        else
            _viewPositions.erase(live[index]);
    }
    // Drops positions of columns that no longer exist in the session.
    std::erase_if(_viewPositions, [&](const auto &entry) { return !live.contains(entry.first); });
}

void NoteDocumentPage::_viewDetached(const SessionPtr &session, int index, const QString &columnId,
                                     const EditorViewPosition &position)
{
    // The editor's callback fixed its index and id when it was built. If column "b" was at index 1
    // and that index now holds "c", the ids differ and the report is ignored.
    if (!_canPersistPosition(session) || index < 0 || index >= int(session->columns().size())
        || session->columns()[index].id() != columnId)
        return;
    if (NoteWorkspacePosition::isPortableAnchored(position))
        _viewPositions[columnId] = position;
    else
        _viewPositions.erase(columnId);
    _scheduleViewPositionWrite(session);
}

void NoteDocumentPage::_scheduleViewPositionWrite(const SessionPtr &session)
{
    if (!_canPersistPosition(session))
        return;
    // Each call outdates the one before. If two reports take numbers 5 and 6, the first timer
    // wakes with 5, finds 6 and does nothing, so a burst of reports ends in one write.
    const int generation = ++_positionWriteGeneration;
    const std::weak_ptr<int> alive = _alive;
    const std::weak_ptr<NoteDocumentSession> scheduled = session;
    _options.delay(std::chrono::milliseconds(180), [this, alive, scheduled, generation] {
        const SessionPtr current = scheduled.lock();
        if (!alive.expired() && current && generation == _positionWriteGeneration)
            _writeViewPosition(current);
    });
}

void NoteDocumentPage::_writeViewPosition(const SessionPtr &session)
{
    // Raising the number here as well cancels timers still waiting, since this write already
    // covers what they would have sent.
    const int generation = ++_positionWriteGeneration;
    // The empty check also protects the clamp below, which needs at least one column for its upper
    // bound. With three columns and _activeColumn at 5, the clamp picks index 2.
    if (!_canPersistPosition(session) || session->columns().isEmpty())
        return;
    _captureMountedViewPositions(session);
    const QStringList live = _liveColumnIds(session);
    const QString active = live[std::clamp(_activeColumn, 0, int(live.size()) - 1)];
    const Json encoded = NoteWorkspacePosition::encode(active, live, _viewPositions);
    // Writes are one call each here; the generation still drops a write an invalidation overtook.
    if (generation != _positionWriteGeneration || !_canPersistPosition(session))
        return;
    try {
        session->store().writeViewPosition(session->storeSession(), session->storedDocument().summary, encoded);
    } catch (...) {
        // The next write carries the current positions.
    }
}

void NoteDocumentPage::_invalidateViewPositionWrites() { ++_positionWriteGeneration; }

} // namespace orvel
