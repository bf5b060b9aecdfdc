#include "features/creator/workspace/creator_document_workspace.h"

#include "domain/document/creator_document_snapshot.h"
#include "editor/session/creator_workspace_sessions.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The stored text a layout was read from, or none.
const Json *followedLayoutWire(const std::optional<Json> &layout)
{
    if (!layout || !layout->is_object())
        return nullptr;
    const auto wire = layout->find("_wire");
    return wire == layout->end() ? nullptr : &*wire;
}

} // namespace

void CreatorDocumentWorkspace::_followStoredDocument()
{
    if (!_parameters.container)
        return;
    // The providers only signal: a value they bring may have been read before this
    // workspace's own last save, so the stored state is read again when they change.
    const std::weak_ptr<int> alive = _alive;
    const auto changed = [this, alive] {
        QTimer::singleShot(0, this, [this, alive] {
            if (!alive.expired())
                _readStoredDocument();
        });
    };
    _watchedTasks = std::make_unique<WatchedValue<CreatorIdeaDetail>>();
    _watchedTasks->watch(*_parameters.container, creatorIdeaDetailProvider(_parameters.ideaId), changed);
    _watchedLayout = std::make_unique<WatchedValue<std::optional<Json>>>();
    _watchedLayout->watch(*_parameters.container, creatorWorkspaceLayoutProvider(_parameters.ideaId), [this, changed] {
        // The provider's first value, when it is the stored text the opening read, is no change:
        // reading every block again would hold the window while the document opens.
        const Json *arrived = _watchedLayout->value() ? followedLayoutWire(*_watchedLayout->value()) : nullptr;
        const Json *shown = followedLayoutWire(_storedLayout);
        if (_watchedLayout->generation() == 1 && arrived && shown && *arrived == *shown)
            return;
        changed();
    });
}

void CreatorDocumentWorkspace::_readStoredDocument()
{
    if (!_sessions || !_parameters.readTasks)
        return;
    try {
        receiveTasks(_parameters.readTasks());
        _receiveLayout(_parameters.store->read(u"layout:"_s + QString::number(_parameters.ideaId)));
    } catch (const std::exception &) {
        // What cannot be read now is read at the next change; the columns keep their text.
    }
}

void CreatorDocumentWorkspace::receiveTasks(const QList<CreatorIdeaTask> &tasks)
{
    if (!_sessions)
        return;
    if (!_frozen) {
        _applyStoredTasks(tasks);
        return;
    }
    // The list the transition's checkpoint stored comes back too: it leaves nothing to hand on.
    if (_showsTasks(tasks))
        _frozenTasks.reset();
    else
        _frozenTasks = tasks;
}

bool CreatorDocumentWorkspace::_showsTasks(const QList<CreatorIdeaTask> &tasks) const
{
    return creatorDocumentSnapshot(tasks) == _sessions->document().signature();
}

void CreatorDocumentWorkspace::_handFrozenTasksOn()
{
    if (const std::optional<QList<CreatorIdeaTask>> arrived = std::exchange(_frozenTasks, std::nullopt))
        _applyStoredTasks(*arrived);
}

void CreatorDocumentWorkspace::_applyStoredTasks(const QList<CreatorIdeaTask> &tasks)
{
    // The list a save of this workspace stored comes back through the container too.
    if (_showsTasks(tasks))
        return;
    if (_applyingRecovery) {
        _tasksDuringRecovery = tasks;
        _invalidateRecoveryPreview();
        return;
    }
    // After a restore the stored document is read back whole, verified against the draft
    // session, rather than taken from whoever delivered these blocks.
    if (_restoredFromHistory && _draftSession) {
        _invalidateRecoveryPreview();
        _refreshCanonicalAfterRecovery();
        return;
    }
    _parameters.tasks = tasks;
    // The column document hands the tasks to the columns; a column with unsaved text keeps it
    // and shows the stored state as a conflict.
    _sessions->document().receiveTasks(tasks);
    _invalidateRecoveryPreview();
    _invalidateOverview();
}

} // namespace orvel
