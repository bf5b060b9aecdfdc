#pragma once

#include "core/utils/change_notifier.h"
#include "editor/tables/editor_pending_table_draft.h"

#include <QList>
#include <memory>
#include <optional>

namespace orvel {

class EditorDocumentController;

using EditorPendingTableDraftHandle = std::shared_ptr<const EditorPendingTableDraft>;

// The refused table-cell edits of one open document column, at most one per (row key,
// table id) and never two table ids for one row, in insertion order. Owned by the
// column's editing session; listeners hear of every successful retain and remove,
// synchronously. UI thread only.
class EditorPendingTableDraftStore : public ChangeNotifier {
public:
    explicit EditorPendingTableDraftStore(const EditorDocumentController *controller);
    ~EditorPendingTableDraftStore() override;

    const EditorDocumentController *controller() const { return _controller; }

    // Stores a draft, or replaces the stored draft of its row and table when it
    // continues the same edit (same cell, the same source table object, equal source
    // rows). StateError on a disposed store; ArgumentError otherwise.
    void retain(EditorPendingTableDraftHandle draft);
    // Removes the stored draft only when it is this very draft object.
    bool remove(int rowKey, const QString &tableId, const EditorPendingTableDraftHandle &draft);
    EditorPendingTableDraftHandle forRow(int rowKey, const QString &tableId) const;
    QList<EditorPendingTableDraftHandle> entries() const;
    bool isNotEmpty() const { return !_drafts.isEmpty(); }
    // True when a stored draft is not accepted by the controller's current rows, or
    // when asked for another controller than the store's own while anything is stored.
    bool hasUnacceptedChangesFor(const EditorDocumentController *controller) const;

    void dispose() override;

private:
    struct Entry {
        int rowKey;
        QString tableId;
        EditorPendingTableDraftHandle draft;
    };
    qsizetype indexOf(int rowKey, const QString &tableId) const;

    const EditorDocumentController *_controller;
    QList<Entry> _drafts;
};

} // namespace orvel
