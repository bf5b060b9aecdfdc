/*
 * Builds a restore lease in two layers: a path entry in a process-wide set, then an exclusive lock
 * on the lease file. acquire claims the path first and stores what it gains in the members, so
 * release can undo a partial acquire. _held turns true only once both layers are in place.
 */
#include "core/database/handle/restore_lease.h"

#include "core/errors/cleanup_failure.h"

#include <set>

namespace orvel {
namespace {

// Canonical paths on which some handle of this process holds or takes a restore lease.
std::mutex gRestoreLeaseMutex;
std::set<QString> gRestoreLeasePaths;

void forgetLeasedPath(const QString &canonicalPath)
{
    std::lock_guard registry(gRestoreLeaseMutex);
    gRestoreLeasePaths.erase(canonicalPath);
}

} // namespace

void RestoreLease::acquire(const QString &canonicalPath, const QString &leaseFilePath)
{
    bool leftover = false;
    {
        std::lock_guard lock(_mutex);
        if (_held && _path == canonicalPath)
            return;
        if (_held)
            throw StateError(QStringLiteral("Başka bir veritabanı için bakım lease'i tutuluyor."));
        leftover = _file || _path;
    }
    // release() locks the non-recursive _mutex itself, so it must run after the block above has
    // ended.
    if (leftover) // of a release that failed half-way
        release();
    {
        std::lock_guard registry(gRestoreLeaseMutex);
        if (!gRestoreLeasePaths.insert(canonicalPath).second)
            throw StateError(QStringLiteral("Bu veritabanında başka bir geri yükleme sürüyor."));
    }
    FileLock file;
    try {
        file = FileLock::open(leaseFilePath);
    } catch (...) {
        // _path is not set yet, so release() could not find this entry to remove it.
        forgetLeasedPath(canonicalPath);
        throw;
    }
    {
        std::lock_guard lock(_mutex);
        _path = canonicalPath;
    }
    try {
        file.lock(FileLockMode::exclusive);
    } catch (...) {
        {
            std::lock_guard lock(_mutex);
            _file = std::move(file);
        }
        rethrowAfterCleanup(std::current_exception(), [&] { release(); });
    }
    std::lock_guard lock(_mutex);
    _file = std::move(file);
    _held = true;
}

void RestoreLease::release()
{
    std::lock_guard lock(_mutex);
    if (_file) {
        // If close throws, _file and _path stay set and the path stays registered, so other
        // handles are refused until a later release succeeds.
        _file->close();
        _file.reset();
        _held = false;
    }
    if (_path) {
        forgetLeasedPath(*_path);
        _path.reset();
    }
}

bool RestoreLease::covers(const QString &canonicalPath) const
{
    std::lock_guard lock(_mutex);
    return _held && _path == canonicalPath;
}

} // namespace orvel
