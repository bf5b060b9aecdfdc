/*
 * Admits sync runs, serialises them per coordinator and lets a caller pause them across the
 * process. A run notes the namespace generation, passes the admission check, waits for its
 * coordinator's lock and repeats the check around each step up to the engine call. A pause moves
 * the generation on and records its id, so a run that began earlier fails its next check even when
 * the pause has been released by then. The registry mutex may be taken while a coordinator's lock
 * is held, but the reverse order must not occur, which is why pauses wait for locks only after
 * leaving the mutex.
 */
#include "sync/coordinator/authenticated_sync_coordinator.h"

#include "sync/failures/sync_exceptions.h"
#include "sync/session/sync_session_manager.h"

#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace orvel {
namespace {

// The process-wide state of every session namespace: the coordinators alive, the active pauses
// and the generation that every pause moves on.
struct NamespaceRegistry {
    std::mutex mutex;
    std::map<QString, std::set<AuthenticatedSyncCoordinator *>> runners;
    std::map<QString, std::set<qint64>> pauses;
    // Ids are unique, so overlapping pauses are released independently and the namespace stays
    // paused until its set is empty.
    qint64 lastPauseId = 0;
    std::map<QString, qint64> generations;
    std::map<AuthenticatedSyncCoordinator *, std::shared_ptr<FifoMutex>> locks;

    static NamespaceRegistry &instance()
    {
        static NamespaceRegistry registry;
        return registry;
    }
};

const QString &ns() { return AuthenticatedSyncCoordinator::kSessionNamespace; }

qint64 currentGeneration()
{
    NamespaceRegistry &registry = NamespaceRegistry::instance();
    const std::lock_guard guard(registry.mutex);
    const auto found = registry.generations.find(ns());
    return found == registry.generations.end() ? 0 : found->second;
}

} // namespace

AuthenticatedSyncCoordinator::AuthenticatedSyncCoordinator(SyncSessionManager &sessions, SyncEngine &engine,
                                                           CanRun canRun, VerifySession verifySession)
    : _sessions(sessions), _engine(engine), _canRun(std::move(canRun)), _verifySession(std::move(verifySession))
{
    NamespaceRegistry &registry = NamespaceRegistry::instance();
    const std::lock_guard guard(registry.mutex);
    registry.runners[ns()].insert(this);
    registry.locks[this] = _lock;
    _registered = true;
}

AuthenticatedSyncCoordinator::~AuthenticatedSyncCoordinator() { dispose(); }

// Example: a run took generation 3, a pause makes it 4 and is released; the set is empty again,
// but 4 != 3 still refuses the run. `_canRun` is called after the mutex is dropped, so it may
// itself ask `paused()`. An empty `_canRun` counts as permission.
void AuthenticatedSyncCoordinator::_checkAdmission(qint64 generation) const
{
    bool refused = _disposed;
    if (!refused) {
        NamespaceRegistry &registry = NamespaceRegistry::instance();
        const std::lock_guard guard(registry.mutex);
        const auto pauses = registry.pauses.find(ns());
        const auto current = registry.generations.find(ns());
        refused = (pauses != registry.pauses.end() && !pauses->second.empty())
                  || (current == registry.generations.end() ? 0 : current->second) != generation;
    }
    if (refused || (_canRun && !_canRun()))
        throw SyncRunPausedException();
}

SyncRunResult AuthenticatedSyncCoordinator::syncOnce(const SyncEngine::ProgressCallback &progress)
{
    // Read before queueing for the lock: a pause that comes and goes during the wait would
    // otherwise go unnoticed.
    const qint64 generation = currentGeneration();
    _checkAdmission(generation);
    const std::lock_guard guard(*_lock);
    return _runLocked(generation, progress);
}

SyncRunResult AuthenticatedSyncCoordinator::_runLocked(qint64 generation, const SyncEngine::ProgressCallback &progress)
{
    // The checks between the steps catch a pause or dispose that lands during validSession or the
    // verifier, before the engine is called.
    const auto admittedSession = [&](bool forceRefresh) {
        _checkAdmission(generation);
        const SyncTokens tokens = _sessions.validSession(forceRefresh);
        _checkAdmission(generation);
        if (_verifySession)
            _verifySession(tokens);
        _checkAdmission(generation);
        return tokens;
    };
    SyncTokens tokens = admittedSession(false);
    try {
        return _engine.syncOnce(tokens.accessToken, tokens.deviceId, progress);
    } catch (const SyncUnauthorizedException &) {
        // The server refused a token the session still held valid: one forced refresh, one more run.
    }
    // A second refusal is not caught and reaches the caller, so there is no refresh loop.
    tokens = admittedSession(true);
    return _engine.syncOnce(tokens.accessToken, tokens.deviceId, progress);
}

void AuthenticatedSyncCoordinator::dispose()
{
    // Set before waiting, so runs still queued for the lock are refused once they get it.
    if (_disposed.exchange(true))
        return;
    {
        // Taking the lock and dropping it at once is the wait for the run in progress.
        const std::lock_guard guard(*_lock);
    }
    if (!_registered.exchange(false))
        return;
    NamespaceRegistry &registry = NamespaceRegistry::instance();
    const std::lock_guard guard(registry.mutex);
    // Unregistered only after the wait, so a pause that begins meanwhile still finds this lock and
    // waits for the run too.
    registry.runners[ns()].erase(this);
    registry.locks.erase(this);
}

std::shared_ptr<SyncRunPause> AuthenticatedSyncCoordinator::pauseNamespace()
{
    NamespaceRegistry &registry = NamespaceRegistry::instance();
    std::vector<std::shared_ptr<FifoMutex>> locks;
    auto joined = std::make_shared<std::promise<void>>();
    qint64 id = 0;
    {
        const std::lock_guard guard(registry.mutex);
        // Generation, pause id and lock list change under one hold of the mutex, so a coordinator
        // registered later finds the pause already in force.
        ++registry.generations[ns()];
        id = ++registry.lastPauseId;
        registry.pauses[ns()].insert(id);
        for (AuthenticatedSyncCoordinator *runner : registry.runners[ns()])
            locks.push_back(registry.locks[runner]);
    }
    // Erases only its own id and leaves the generation as it is. The registry is a function
    // static, so the reference stays valid after this call returns.
    auto pause = std::make_shared<SyncRunPause>(ns(), joined->get_future().share(), [&registry, id] {
        const std::lock_guard guard(registry.mutex);
        registry.pauses[ns()].erase(id);
    });
    if (locks.empty()) {
        joined->set_value();
        return pause;
    }
    // Each lock serves in arrival order, so passing through it means the run that held it,
    // and every run queued before, has met its admission check.
    std::thread([locks = std::move(locks), joined] {
        // Locks are taken one at a time, and the thread touches no coordinator, only the shared
        // locks and the promise.
        for (const std::shared_ptr<FifoMutex> &lock : locks) {
            const std::lock_guard guard(*lock);
        }
        joined->set_value();
    }).detach();
    return pause;
}

bool AuthenticatedSyncCoordinator::paused()
{
    NamespaceRegistry &registry = NamespaceRegistry::instance();
    const std::lock_guard guard(registry.mutex);
    const auto found = registry.pauses.find(ns());
    return found != registry.pauses.end() && !found->second.empty();
}

} // namespace orvel
