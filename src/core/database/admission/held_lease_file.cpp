#include "core/database/admission/held_lease_file.h"

#include "core/database/admission/database_admission_handle.h"
#include "core/errors/cleanup_failure.h"
#include "core/utils/fault_point.h"

#include <QFileInfo>

namespace orvel {

std::optional<quint64> HeldLeaseFile::enter()
{
    std::lock_guard lock(_mutex);
    const std::optional<quint64> stamp = _operations == 0 ? lockFileAtPath() : this->stamp();
    ++_operations;
    return stamp;
}

std::optional<quint64> HeldLeaseFile::lockFileAtPath()
{
    for (;;) {
        if (!_file.isOpen()) {
            _file = openLeaseFile(_path);
            _openedIdentity = _file.identity();
            _checkedAt.reset();
            // Watched from after the opening, which may have made the directory; the
            // first check below looks at the file itself.
            if (!_watch) {
                const QFileInfo lease(_path);
                _watch = std::make_unique<DirectoryChangeWatch>(lease.absolutePath(),
                                                                _neighbours + QStringList{lease.fileName()});
            }
        }
        _file.lock(FileLockMode::shared);
        // Looked at only under the lock, so the changes of a restore that held it are heard.
        const std::optional<quint64> now = stamp();
        if (unchangedSince(_checkedAt, now) || fileIdentity(_path) == _openedIdentity) {
            _checkedAt = now;
            return now;
        }
        _file.close();
    }
}

void HeldLeaseFile::leave()
{
    std::lock_guard lock(_mutex);
    if (--_operations > 0)
        return;
    try {
        faultPoint("admission.unlock");
        _file.unlock();
    } catch (...) {
        rethrowAfterCleanup(std::current_exception(), [&] { _file.close(); });
    }
}

void HeldLeaseFile::close()
{
    std::lock_guard lock(_mutex);
    _watch.reset();
    _file.close();
}

} // namespace orvel
