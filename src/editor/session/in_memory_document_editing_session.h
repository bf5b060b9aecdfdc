#pragma once

#include "editor/session/document_editing_session.h"

#include <memory>

namespace orvel {

// A session held in memory for tests and previews: it owns its column's controller,
// viewport memory and draft store, stores nothing, and answers as it is scripted.
class InMemoryDocumentEditingSession final : public DocumentEditingSession {
public:
    explicit InMemoryDocumentEditingSession(std::unique_ptr<EditorDocumentController> document);
    ~InMemoryDocumentEditingSession() override;

    EditorDocumentController &document() override { return *_document; }
    EditorViewportMemory &viewportMemory() override { return *_memory; }
    EditorPendingTableDraftStore &pendingTableDrafts() override { return *_drafts; }
    bool hasConflict() const override { return _conflict; }
    std::optional<QString> errorMessage() const override { return _errorMessage; }
    bool isSaving() const override { return false; }
    bool hasUnsavedChanges() const override;
    bool hasAttachedView() const override { return _attachedView; }
    void setHasAttachedView(bool attached) override { _attachedView = attached; }
    // Marks the edits stored unless an open composition holds them back.
    bool flush(bool allowComposing = false) override;
    void finishComposing() override;

    // The script: a conflict with its message, or none.
    void setConflict(std::optional<QString> message);
    int flushCount() const { return _flushCount; }

private:
    std::unique_ptr<EditorDocumentController> _document;
    std::unique_ptr<EditorViewportMemory> _memory;
    std::unique_ptr<EditorPendingTableDraftStore> _drafts;
    int _storedRevision = 0;
    int _flushCount = 0;
    bool _conflict = false;
    std::optional<QString> _errorMessage{};
    bool _attachedView = false;
};

} // namespace orvel
