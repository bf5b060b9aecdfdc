/*
 * Tells stored from unsaved edits by comparing the controller's revision with the one last marked
 * stored. A flush moves that mark and writes nothing, while drafts and the scripted conflict shape
 * its answer.
 */
#include "editor/session/in_memory_document_editing_session.h"

#include "editor/controller/editor_document_controller.h"
#include "editor/tables/editor_pending_table_draft_store.h"
#include "editor/viewport/editor_viewport_memory.h"

namespace orvel {

// The draft store gets a raw pointer to the controller, so the controller is initialized first and
// destroyed after it.
InMemoryDocumentEditingSession::InMemoryDocumentEditingSession(std::unique_ptr<EditorDocumentController> document)
    : _document(std::move(document)), _memory(std::make_unique<EditorViewportMemory>()),
      _drafts(std::make_unique<EditorPendingTableDraftStore>(_document.get())),
      _storedRevision(_document->revision())
{
}

InMemoryDocumentEditingSession::~InMemoryDocumentEditingSession() = default;

bool InMemoryDocumentEditingSession::hasUnsavedChanges() const
{
    return _document->revision() != _storedRevision || _drafts->isNotEmpty();
}

bool InMemoryDocumentEditingSession::flush(bool allowComposing)
{
    // Counted before the refusal below, so refused calls show in flushCount too.
    ++_flushCount;
    if (_conflict || (!allowComposing && _document->compositionIsActive()))
        return false;
    _storedRevision = _document->revision();
    notifyListeners();
    // Remaining drafts make this false even though the revision was just marked stored.
    return !_drafts->isNotEmpty();
}

void InMemoryDocumentEditingSession::finishComposing()
{
    EditorEditingValue value = _document->value();
    if (!value.isComposing())
        return;
    value.composing = EditorTextRange::empty();
    _document->applyEditingValue(value);
}

void InMemoryDocumentEditingSession::setConflict(std::optional<QString> message)
{
    _conflict = message.has_value();
    _errorMessage = std::move(message);
    notifyListeners();
}

} // namespace orvel
