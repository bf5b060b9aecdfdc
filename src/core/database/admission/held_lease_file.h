#pragma once

#include "core/platform/file_lock.h"

#include <QString>
#include <mutex>
#include <optional>
#include <utility>

namespace orvel {

// The lease file of a database that operations enter again and again, kept open between
// them. The shared lock is taken when the first operation in flight begins and released
// when the last one ends: a restore finds the file locked through every operation and
// free between them, as with a file opened and closed around each one, for a lock and an
// unlock instead.
class HeldLeaseFile {
public:
    explicit HeldLeaseFile(QString path) : _path(std::move(path)) {}
    HeldLeaseFile(const HeldLeaseFile &) = delete;
    HeldLeaseFile &operator=(const HeldLeaseFile &) = delete;

    // Begins an operation: takes the shared lock unless another operation holds it
    // already. Fails at once with the file system's lock error while a restore holds the
    // exclusive lock.
    void enter();
    // Ends an operation; the last one releases the lock. When the release fails, the file
    // is closed, which drops the lock for certain, and the next operation opens it again.
    void leave();
    // Closes the file; only while no operation is in flight.
    void close();

private:
    // Locks the file now at the path: one removed or replaced meanwhile is not the one a
    // restore locks, so the lock is taken on the open file and then checked against it.
    void lockFileAtPath();

    std::mutex _mutex;
    const QString _path;
    FileLock _file;
    std::optional<FileIdentity> _openedIdentity;
    int _operations = 0;
};

} // namespace orvel
