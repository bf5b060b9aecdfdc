#include "core/database/admission/database_admission.h"

#include "core/database/admission/database_admission_handle.h"
#include "core/errors/cleanup_failure.h"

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
    std::optional<DatabaseAdmissionHandle> handle;
    runWithCleanup(
        [&] {
            handle = DatabaseAdmissionHandle::open(leaseFilePath());
            handle->acquireShared();
            action();
        },
        [&] {
            if (handle)
                handle->release();
        });
}

void DatabaseAdmission::runHeld(const std::function<void()> &action)
{
    _held.enter();
    runWithCleanup(action, [&] { _held.leave(); });
}

} // namespace orvel
