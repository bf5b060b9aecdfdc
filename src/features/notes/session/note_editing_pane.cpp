/*
 * Lets the editor surface work on one column while questions about saving are answered by the
 * session for the whole note. The pane takes raw pointers to the column's parts once, at
 * construction, and does not own them, so it has to be disposed of before they are.
 */
#include "features/notes/session/note_editing_pane.h"

#include "features/notes/session/note_document_session.h"

namespace orvel {

NoteEditingPane::NoteEditingPane(NoteDocumentSession &session, int columnIndex)
    : _session(session), _columnIndex(columnIndex), _document(&session.columnAt(columnIndex).controller()),
      _memory(&session.memoryAt(columnIndex)), _tableDrafts(&session.pendingTableDraftsAt(columnIndex))
{
    _sessionListener = _session.addListener([this] { notifyListeners(); });
}

NoteEditingPane::~NoteEditingPane()
{
    dispose();
}

bool NoteEditingPane::hasConflict() const
{
    return _session.hasConflict();
}

std::optional<QString> NoteEditingPane::errorMessage() const
{
    return _session.errorMessage();
}

std::optional<QString> NoteEditingPane::saveRefusal() const
{
    return _session.saveRefusal();
}

bool NoteEditingPane::isSaving() const
{
    return _session.isSaving();
}

bool NoteEditingPane::hasUnsavedChanges() const
{
    return _session.hasUnsavedChanges();
}

bool NoteEditingPane::flush(bool)
{
    return isDisposed() || _session.flush(true);
}

void NoteEditingPane::finishComposing()
{
    if (!isDisposed())
        _session.finishComposing(_columnIndex);
}

// The destructor calls this again, hence the early return. The listener is taken off only while
// the session is not disposed.
void NoteEditingPane::dispose()
{
    if (isDisposed())
        return;
    if (!_session.isDisposed())
        _session.removeListener(_sessionListener);
    ChangeNotifier::dispose();
}

} // namespace orvel
