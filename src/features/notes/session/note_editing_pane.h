#pragma once

#include "editor/session/document_editing_session.h"

namespace orvel {

class NoteColumnEditor;
class NoteDocumentSession;

// One column of an open note as the shared editor surface sees it: the column's controller,
// view memory and pending table edits, with the saving state of the whole note. Hears of
// every change of the session and passes it on. Disposing a pane leaves the session as it is.
class NoteEditingPane final : public DocumentEditingSession {
public:
    NoteEditingPane(NoteDocumentSession &session, int columnIndex);
    ~NoteEditingPane() override;

    int columnIndex() const { return _columnIndex; }
    EditorDocumentController &document() override { return *_document; }
    EditorViewportMemory &viewportMemory() override { return *_memory; }
    EditorPendingTableDraftStore &pendingTableDrafts() override { return *_tableDrafts; }
    bool hasConflict() const override;
    std::optional<QString> errorMessage() const override;
    std::optional<QString> saveRefusal() const override;
    bool isSaving() const override;
    bool hasUnsavedChanges() const override;
    bool hasAttachedView() const override { return _attachedView; }
    void setHasAttachedView(bool attached) override { _attachedView = _attachedView || attached; }
    // Saves even while a composition is open; true at once once disposed.
    bool flush(bool allowComposing = false) override;
    void finishComposing() override;
    void dispose() override;

private:
    NoteDocumentSession &_session;
    int _columnIndex;
    EditorDocumentController *_document;
    EditorViewportMemory *_memory;
    EditorPendingTableDraftStore *_tableDrafts;
    int _sessionListener = 0;
    bool _attachedView = false;
};

} // namespace orvel
