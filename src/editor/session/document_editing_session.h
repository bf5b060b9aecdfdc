#pragma once

#include "core/utils/change_notifier.h"

#include <QString>
#include <optional>

namespace orvel {

class EditorDocumentController;
class EditorPendingTableDraftStore;
struct EditorViewportMemory;

// What an editor surface needs of the session that owns an open document column: the
// column's controller, the view state that outlives the surface, the refused table-cell
// edits, and the session's saving state. Listeners hear of every change of that state.
// The creator document session and the note editing pane implement it. UI thread only.
class DocumentEditingSession : public ChangeNotifier {
public:
    virtual EditorDocumentController &document() = 0;
    virtual EditorViewportMemory &viewportMemory() = 0;
    virtual EditorPendingTableDraftStore &pendingTableDrafts() = 0;
    // The stored column changed elsewhere while local edits were pending; saving stops
    // until the user reloads.
    virtual bool hasConflict() const = 0;
    // After a failed save or on a conflict.
    virtual std::optional<QString> errorMessage() const = 0;
    // Set while the store refuses what the column holds for good, so that saving the same text
    // again cannot succeed: the reason and where the text is kept, as the user reads it.
    virtual std::optional<QString> saveRefusal() const { return std::nullopt; }
    virtual bool isSaving() const = 0;
    // Local edits not yet stored, or retained table drafts.
    virtual bool hasUnsavedChanges() const = 0;
    // Whether an editor view was ever attached; the first one restores the initial selection.
    virtual bool hasAttachedView() const = 0;
    virtual void setHasAttachedView(bool attached) = 0;
    // Stores pending edits now; true when nothing is left unsaved.
    virtual bool flush(bool allowComposing = false) = 0;
    // Commits an open input-method composition into the document.
    virtual void finishComposing() = 0;
};

} // namespace orvel
