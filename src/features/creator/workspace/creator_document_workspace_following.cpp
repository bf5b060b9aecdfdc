#include "features/creator/workspace/creator_document_workspace.h"

#include "domain/document/creator_document_snapshot.h"
#include "editor/session/creator_workspace_sessions.h"
#include "core/utils/worker_pool.h"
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
    if (_storedReadRunning) {
        _storedReadWaiting = true;
        return;
    }
    _storedReadRunning = true;
    struct Read {
        QList<CreatorIdeaTask> tasks;
        QString signature;
        std::optional<Json> layout;
    };
    auto read = std::make_shared<Read>();
    const std::weak_ptr<int> alive = _alive;
    const int generation = _generation;
    const quint64 writeEpoch = _sessions->document().writeEpoch();
    _workers->run(
        [read, readTasks = _parameters.readTasks, store = _parameters.store,
         key = u"layout:"_s + QString::number(_parameters.ideaId)] {
            read->tasks = readTasks();
            // Made here: a list this workspace stored itself is told apart by it alone.
            read->signature = creatorDocumentSnapshot(read->tasks);
            read->layout = store->read(key);
        },
        [this, alive, read, generation, writeEpoch](std::exception_ptr failure) {
            if (alive.expired())
                return;
            _storedReadRunning = false;
            // What cannot be read now is read at the next change; the columns keep their text. A
            // read that crossed a save of this workspace may be older than what the columns
            // hold; the save's end brings another read.
            if (!failure && _sessions && generation == _generation && !_sessions->document().isSaving()
                && _sessions->document().writeEpoch() == writeEpoch) {
                _receiveStoredTasks(read->tasks, read->signature);
                _receiveLayout(read->layout);
            }
            if (std::exchange(_storedReadWaiting, false))
                _readStoredDocument();
        },
        this);
}

void CreatorDocumentWorkspace::receiveTasks(const QList<CreatorIdeaTask> &tasks)
{
    _receiveStoredTasks(tasks, creatorDocumentSnapshot(tasks));
}

void CreatorDocumentWorkspace::_receiveStoredTasks(const QList<CreatorIdeaTask> &tasks, const QString &signature)
{
    if (!_sessions)
        return;
    if (!_frozen) {
        _applyStoredTasks(tasks, signature);
        return;
    }
    // The list the transition's checkpoint stored comes back too: it leaves nothing to hand on.
    if (_showsTasks(signature))
        _frozenTasks.reset();
    else
        _frozenTasks = tasks;
}

bool CreatorDocumentWorkspace::_showsTasks(const QString &signature) const
{
    return signature == _sessions->document().signature();
}

void CreatorDocumentWorkspace::_handFrozenTasksOn()
{
    if (const std::optional<QList<CreatorIdeaTask>> arrived = std::exchange(_frozenTasks, std::nullopt))
        _applyStoredTasks(*arrived, creatorDocumentSnapshot(*arrived));
}

void CreatorDocumentWorkspace::_applyStoredTasks(const QList<CreatorIdeaTask> &tasks, const QString &signature)
{
    // The list a save of this workspace stored comes back through the container too.
    if (_showsTasks(signature))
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
