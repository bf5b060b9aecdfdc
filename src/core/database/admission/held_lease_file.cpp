#include "core/database/admission/held_lease_file.h"

#include "core/database/admission/database_admission_handle.h"
#include "core/errors/cleanup_failure.h"
#include "core/utils/fault_point.h"

namespace orvel {

void HeldLeaseFile::enter()
{
    std::lock_guard lock(_mutex);
    if (_operations == 0)
        lockFileAtPath();
    ++_operations;
}

void HeldLeaseFile::lockFileAtPath()
{
    for (;;) {
        if (!_file.isOpen()) {
            _file = openLeaseFile(_path);
            _openedIdentity = _file.identity();
        }
        _file.lock(FileLockMode::shared);
        if (fileIdentity(_path) == _openedIdentity)
            return;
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
    _file.close();
}

} // namespace orvel
