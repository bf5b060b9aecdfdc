/*
 * Controls who may exchange the files of a database, and keeps the intent that marks an exchange
 * as unfinished. The right is built up in order from a process-wide path entry, a maintenance
 * lease and an exclusive lock on the lease file, and is given back in reverse. Intents are
 * published only under that right and retired only after a check passes. Where both mutexes are
 * held, _stateMutex is taken before gRestoreLeaseMutex.
 */
#include "core/database/handle/app_database.h"

#include "core/database/admission/database_admission.h"
#include "core/database/admission/database_admission_failure.h"
#include "core/database/files/database_files.h"
#include "core/platform/file_system_error.h"

#include <QFileInfo>

namespace orvel {
namespace {

// Canonical paths on which some handle of this process holds or takes a restore lease.
std::mutex gRestoreLeaseMutex;
std::set<QString> gRestoreLeasePaths;

} // namespace

// Asking again for the path already held does nothing, while asking for a different one throws.
// The canonical form makes two spellings of a path count as one database.
void AppDatabase::_acquireRestoreLease(const QString &databasePath)
{
    const QString canonical = canonicalDatabasePath(databasePath);
    bool leftover = false;
    {
        std::lock_guard lock(_stateMutex);
        if (_restoreLeaseFile || _maintenanceLease) {
            if (_holdsRestoreLease && _restoreLeasePath == canonical)
                return;
            if (_holdsRestoreLease)
                throw StateError(
                    QStringLiteral("Başka bir veritabanı için bakım lease'i tutuluyor."));
            // Fields are set but the lease is not held: an earlier acquire or release stopped
            // part-way. Its remains are released before a new start.
            leftover = true;
        }
    }
    if (leftover)
        _releaseRestoreLease();
    {
        std::lock_guard registry(gRestoreLeaseMutex);
        // A second handle of this process is refused at once here. From this point a failure has
        // to erase the entry, or the path would stay blocked.
        if (!gRestoreLeasePaths.insert(canonical).second)
            throw StateError(QStringLiteral("Bu veritabanında başka bir geri yükleme sürüyor."));
    }
    std::shared_ptr<DatabaseAdmission> admission;
    {
        std::lock_guard lock(_stateMutex);
        // Recorded before the file lock is taken, so _releaseRestoreLease can find the registry
        // entry if locking fails.
        _restoreLeasePath = canonical;
        auto &slot = _admissions[canonical];
        if (!slot)
            slot = std::make_shared<DatabaseAdmission>(databasePath);
        admission = slot;
    }
    FileLock file;
    try {
        const DatabaseMaintenanceLease lease = admission->processBackend().beginMaintenance();
        {
            std::lock_guard lock(_stateMutex);
            _maintenanceLease = lease;
        }
        file = FileLock::open(admission->leaseFilePath());
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        try {
            std::lock_guard lock(_stateMutex);
            if (_maintenanceLease) {
                _maintenanceLease->finish();
                _maintenanceLease.reset();
            }
        } catch (...) {
            // The maintenance lease and path stay recorded, so the next acquire treats them as a
            // leftover and tries to finish them again.
            throw DatabaseAdmissionFailure(first, std::current_exception());
        }
        {
            std::lock_guard lock(_stateMutex);
            std::lock_guard registry(gRestoreLeaseMutex);
            gRestoreLeasePaths.erase(canonical);
            _restoreLeasePath.reset();
        }
        std::rethrow_exception(first);
    }
    try {
        file.lock(FileLockMode::exclusive);
    } catch (...) {
        const std::exception_ptr first = std::current_exception();
        {
            std::lock_guard lock(_stateMutex);
            // Stored although not locked, so that _releaseRestoreLease closes it along with the
            // rest; the false flag keeps it from being taken for a held lease.
            _restoreLeaseFile = std::move(file);
            _holdsRestoreLease = false;
        }
        try {
            _releaseRestoreLease();
        } catch (...) {
            throw DatabaseAdmissionFailure(first, std::current_exception());
        }
        std::rethrow_exception(first);
    }
    std::lock_guard lock(_stateMutex);
    _restoreLeaseFile = std::move(file);
    _restoreLeasePath = canonical;
    _holdsRestoreLease = true;
}

// Each field is cleared only after its own step succeeds, so a repeated call resumes at the step
// that failed. With nothing held it does nothing.
void AppDatabase::_releaseRestoreLease()
{
    // A failure part-way leaves the remaining fields for the next acquire or close.
    std::lock_guard lock(_stateMutex);
    if (_restoreLeaseFile) {
        _restoreLeaseFile->close();
        _restoreLeaseFile.reset();
        _holdsRestoreLease = false;
    }
    if (_maintenanceLease) {
        _maintenanceLease->finish();
        _maintenanceLease.reset();
    }
    if (_restoreLeasePath) {
        std::lock_guard registry(gRestoreLeaseMutex);
        gRestoreLeasePaths.erase(*_restoreLeasePath);
        _restoreLeasePath.reset();
    }
}

// Takes the lease first, so the test for an existing intent and the write happen under one
// exclusive right. If either throws, the lease stays held for the caller to release.
void AppDatabase::_publishRestoreIntent(const RestoreIntent &intent)
{
    _acquireRestoreLease(intent.databasePath());
    if (QFileInfo::exists(RestoreIntent::filePath(intent.databasePath())))
        throw StateError(QStringLiteral("Önceki geri yükleme işlemi henüz tamamlanmadı."));
    intent.write();
}

// Refuses to remove an intent that is absent or belongs to another operation. The check runs while
// the intent still exists, so its failure leaves the way back on disk.
void AppDatabase::_retireRestoreIntent(const RestoreIntent &intent,
                                       const std::function<void()> &check)
{
    const auto current = RestoreIntent::read(intent.databasePath());
    if (!current || !current->sameOperation(intent))
        throw StateError(QStringLiteral("Geri yükleme işlem kimliği doğrulanamadı."));
    check();
    try {
        RestoreIntent::remove(intent.databasePath());
    } catch (const FileSystemError &) {
        // Removal can report an error although the file is gone. That counts as retired, provided
        // the check passes once more.
        if (QFileInfo::exists(RestoreIntent::filePath(intent.databasePath())))
            throw;
        check();
    }
}

bool AppDatabase::_hasUncertainCloseForPath(const QString &path) const
{
    const QString canonical = canonicalDatabasePath(path);
    std::lock_guard lock(_stateMutex);
    for (const auto &[connection, uncertainPath] : _uncertainClosePaths) {
        // A close recorded without a path could concern any file, so it answers true for every
        // path asked about.
        if (!uncertainPath || *uncertainPath == canonical)
            return true;
    }
    return false;
}

// An empty list gives false.
bool AppDatabase::_hasUncertainCloseForAnyPath(const std::vector<QString> &paths) const
{
    return std::any_of(paths.begin(), paths.end(),
                       [&](const QString &path) { return _hasUncertainCloseForPath(path); });
}

} // namespace orvel
