/*
 * Keeps the pending drafts of one controller in a small list and tells listeners when it changes.
 * `retain()` adds a draft or replaces the one under the same row key and table id, and `remove()`
 * takes one out by object identity. Both notify only after the list is updated, so a listener
 * reads the new state. `hasUnacceptedChangesFor()` measures the stored drafts against the
 * controller's current rows. After `dispose()` the list is empty, `retain()` throws and `remove()`
 * answers false.
 */
#include "editor/tables/editor_pending_table_draft_store.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_document_controller.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace orvel {

namespace {

bool sameRows(const EditorRowList &a, const EditorRowList &b)
{
    // Lists that share storage are equal without a walk over their rows; only separate lists are
    // compared by value.
    return a.isSharedWith(b) || a == b;
}

} // namespace

EditorPendingTableDraftStore::EditorPendingTableDraftStore(const EditorDocumentController *controller)
    : _controller(controller)
{
}

EditorPendingTableDraftStore::~EditorPendingTableDraftStore() = default;

qsizetype EditorPendingTableDraftStore::indexOf(int rowKey, const QString &tableId) const
{
    const auto found = std::find_if(_drafts.begin(), _drafts.end(), [&](const Entry &entry) {
        return entry.rowKey == rowKey && entry.tableId == tableId;
    });
    return found == _drafts.end() ? -1 : found - _drafts.begin();
}

void EditorPendingTableDraftStore::retain(EditorPendingTableDraftHandle draft)
{
    if (isDisposed())
        throw StateError(QStringLiteral("Cannot retain a draft in a disposed store."));
    const int rowKey = draft->sourceRow().key();
    // Refers into the draft object, not the handle, so it stays valid after the handle is moved
    // into the list.
    const QString &tableId = draft->sourceTable().id();

    // Searched by row key alone, because `indexOf()` would report a draft under another table id
    // as simply absent.
    const auto sameRow = std::find_if(_drafts.begin(), _drafts.end(),
                                      [rowKey](const Entry &entry) { return entry.rowKey == rowKey; });
    if (sameRow != _drafts.end() && sameRow->draft->sourceTable().id() != tableId)
        throw ArgumentError(QStringLiteral("A source row with a pending draft cannot change table identity."));

    const qsizetype index = indexOf(rowKey, tableId);
    if (index < 0) {
        _drafts.append({rowKey, tableId, std::move(draft)});
    } else {
        const EditorPendingTableDraft &stored = *_drafts[index].draft;
        // The source table is compared by address, so an equal copy of it does not count as the
        // same edit. The source rows need only be equal.
        const bool continuesTheEdit = stored.cellId() == draft->cellId() &&
                                      stored.sourceTableHandle() == draft->sourceTableHandle() &&
                                      sameRows(stored.sourceRows(), draft->sourceRows());
        if (!continuesTheEdit)
            throw ArgumentError(QStringLiteral("A retained table draft cannot change its cell or CAS provenance."));
        // Replacing in place keeps the entry's position in insertion order.
        _drafts[index].draft = std::move(draft);
    }
    notifyListeners();
}

bool EditorPendingTableDraftStore::remove(int rowKey, const QString &tableId,
                                          const EditorPendingTableDraftHandle &draft)
{
    if (isDisposed())
        return false;
    const qsizetype index = indexOf(rowKey, tableId);
    // A caller still holding a replaced draft gets false here and leaves the newer one stored.
    if (index < 0 || _drafts[index].draft != draft)
        return false;
    _drafts.removeAt(index);
    notifyListeners();
    return true;
}

EditorPendingTableDraftHandle EditorPendingTableDraftStore::forRow(int rowKey, const QString &tableId) const
{
    const qsizetype index = indexOf(rowKey, tableId);
    return index < 0 ? nullptr : _drafts[index].draft;
}

QList<EditorPendingTableDraftHandle> EditorPendingTableDraftStore::entries() const
{
    QList<EditorPendingTableDraftHandle> drafts;
    drafts.reserve(_drafts.size());
    for (const Entry &entry : _drafts)
        drafts.append(entry.draft);
    return drafts;
}

bool EditorPendingTableDraftStore::hasUnacceptedChangesFor(const EditorDocumentController *controller) const
{
    if (_drafts.isEmpty())
        return false;
    // Drafts cannot be matched to the rows of another controller, so they count as unaccepted.
    if (controller != _controller)
        return true;
    QHash<int, const EditorRow *> currentRows;
    for (const EditorRow &row : controller->rows())
        currentRows.insert(row.key(), &row);
    return std::any_of(_drafts.begin(), _drafts.end(), [&](const Entry &entry) {
        // A key without a current row yields null and then an empty optional, which
        // `isAcceptedFor()` rejects, so a draft whose row is gone counts as unaccepted.
        const EditorRow *row = currentRows.value(entry.rowKey);
        return !entry.draft->isAcceptedFor(row ? std::optional<EditorRow>(*row) : std::nullopt);
    });
}

void EditorPendingTableDraftStore::dispose()
{
    // Releases the draft handles without notifying listeners.
    _drafts.clear();
    ChangeNotifier::dispose();
}

} // namespace orvel
