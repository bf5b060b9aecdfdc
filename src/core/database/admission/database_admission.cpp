#include "core/database/admission/database_admission.h"

#include "core/database/admission/database_admission_failure.h"
#include "core/database/admission/database_admission_handle.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace orvel {

DatabaseAdmission::DatabaseAdmission(const QString &path)
    : _path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())),
      _leaseFilePath(leaseFilePathOf(_path))
{
}

QString DatabaseAdmission::leaseFilePathOf(const QString &databasePath)
{
    return databasePath + QStringLiteral(".restore-lease");
}

void DatabaseAdmission::runRoot(const std::function<void()> &action) const
{
    std::exception_ptr primary;
    std::exception_ptr cleanup;
    std::optional<DatabaseProcessLease> processLease;
    std::optional<DatabaseAdmissionHandle> handle;
    try {
        processLease = _processBackend.acquireShared();
        handle = DatabaseAdmissionHandle::open(leaseFilePath());
        handle->acquireShared();
        action();
    } catch (...) {
        primary = std::current_exception();
    }
    if (handle) {
        try {
            handle->release();
        } catch (...) {
            cleanup = std::current_exception();
        }
    }
    if (processLease) {
        try {
            processLease->release();
        } catch (...) {
            if (!cleanup)
                cleanup = std::current_exception();
        }
    }
    if (primary && cleanup)
        throw DatabaseAdmissionFailure(primary, cleanup);
    if (primary)
        std::rethrow_exception(primary);
    if (cleanup)
        std::rethrow_exception(cleanup);
}

} // namespace orvel
