/*
 * Manages one lease file from opening through shared locking to closing. A handle starts unlocked,
 * is locked by acquireShared and ends with release, after which it can't be locked again.
 */
#include "core/database/admission/database_admission_handle.h"

#include "core/errors/cleanup_failure.h"
#include "core/platform/file_system_error.h"
#include "core/utils/fault_point.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

FileLock openLeaseFile(const QString &leaseFilePath)
{
    // The directory is there nearly always: it is created only when the opening shows it
    // missing.
    try {
        return FileLock::open(leaseFilePath);
    } catch (const FileSystemError &) {
        const QString directory = QFileInfo(leaseFilePath).absolutePath();
        // With the directory present, the failure has another cause, so the original error goes on
        // to the caller. Otherwise the directory is made and the opening is tried once more.
        if (QFileInfo::exists(directory))
            throw;
        if (!QDir().mkpath(directory))
            throw FileSystemError(QStringLiteral("Creation failed"), directory, 0,
                                  QStringLiteral("cannot create directory"));
    }
    return FileLock::open(leaseFilePath);
}

DatabaseAdmissionHandle DatabaseAdmissionHandle::open(const QString &leaseFilePath)
{
    return DatabaseAdmissionHandle(openLeaseFile(leaseFilePath));
}

void DatabaseAdmissionHandle::acquireShared()
{
    if (_released)
        throw StateError(QStringLiteral("Database admission handle was released."));
    _file.lock(FileLockMode::shared);
}

void DatabaseAdmissionHandle::release()
{
    if (_released)
        return;
    runWithCleanup(
        [&] {
            // A handle whose acquireShared failed is open but unlocked, so it is only closed.
            if (_file.isLocked()) {
                faultPoint("admission.unlock");
                _file.unlock();
            }
        },
        [&] {
            faultPoint("admission.close");
            _file.close();
            // Set only after the close succeeded; if closing throws, a later release() tries
            // again.
            _released = true;
        });
}

} // namespace orvel
