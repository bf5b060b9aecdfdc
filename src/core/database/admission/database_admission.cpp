/*
 * Runs database operations between the taking and the giving back of a shared lock on a lease
 * file. One path opens and closes a handle for each call; the other enters and leaves a lease file
 * that stays open between calls.
 */
#include "core/database/admission/database_admission.h"

#include "core/database/admission/database_admission_handle.h"
#include "core/errors/cleanup_failure.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

// The initialisers depend on member order: the lease path and the watched names are both derived
// from the already normalised _path.
DatabaseAdmission::DatabaseAdmission(const QString &path)
    : _path(QDir::cleanPath(QFileInfo(path).absoluteFilePath())),
      _leaseFilePath(leaseFilePathOf(_path)),
      _held(_leaseFilePath, [&] {
          const QString name = QFileInfo(_path).fileName();
          return QStringList{name, name + QStringLiteral("-wal"), name + QStringLiteral("-shm")};
      }())
{
}

QString DatabaseAdmission::leaseFilePathOf(const QString &databasePath)
{
    return databasePath + QStringLiteral(".restore-lease");
}

void DatabaseAdmission::runRoot(const std::function<void()> &action) const
{
    // Stays empty when the opening fails, so the clean-up then has nothing to release.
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

void DatabaseAdmission::runHeld(const std::function<void(std::optional<quint64>)> &action)
{
    // Entered outside runWithCleanup: a failed enter() has not counted the operation, so leave()
    // must not run for it.
    const std::optional<quint64> stamp = _held.enter();
    runWithCleanup([&] { action(stamp); }, [&] { _held.leave(); });
}

} // namespace orvel
