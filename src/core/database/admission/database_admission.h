#pragma once

#include "core/database/admission/held_lease_file.h"

#include <QString>
#include <functional>
#include <optional>

namespace orvel {

// Admission to one database file: every operation on it runs while this process
// holds a shared lock on the lease file beside it (the path + ".restore-lease"), so
// a restore, which locks that file exclusively, never runs under an operation.
class DatabaseAdmission {
public:
    // `path` is made absolute and normalised.
    explicit DatabaseAdmission(const QString &path);

    const QString &path() const { return _path; }
    const QString &leaseFilePath() const { return _leaseFilePath; }
    // The lease file of the database at `databasePath`.
    static QString leaseFilePathOf(const QString &databasePath);

    // Runs `action` under a shared lock of the lease file, which is released afterwards
    // also when the action fails. When the action and the release both fail, throws
    // DatabaseAdmissionFailure with both errors.
    void runRoot(const std::function<void()> &action) const;
    // The same with the lease file kept open between calls, for the lease of a database
    // that stays at its path for the process's lifetime: one lock and one unlock per
    // operation instead of an opening and a closing as well. `action` gets the stamp of
    // the watch on the database's files (the database, its -wal and -shm), taken under the
    // lock: a check of those files that passed at an equal stamp still holds.
    void runHeld(const std::function<void(std::optional<quint64> stamp)> &action);
    // Closes the file runHeld keeps open; only while no operation is in flight.
    void closeHeld() { _held.close(); }

private:
    QString _path;
    QString _leaseFilePath;
    HeldLeaseFile _held;
};

} // namespace orvel
