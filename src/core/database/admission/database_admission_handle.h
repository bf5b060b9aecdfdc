#pragma once

#include "core/platform/file_lock.h"

#include <QString>

namespace orvel {

// Opens a lease file for appending (unlocked), creating it and, when missing, its directory.
FileLock openLeaseFile(const QString &leaseFilePath);

// An open lease file on which one operation holds a shared lock.
class DatabaseAdmissionHandle {
public:
    // Opens the lease file for appending (unlocked), creating it and, when missing, its
    // directory.
    static DatabaseAdmissionHandle open(const QString &leaseFilePath);

    // Takes the shared lock without waiting; fails at once with the file system's
    // lock error while any handle of any process holds the exclusive lock.
    void acquireShared();
    // Unlocks and closes; a second call does nothing.
    void release();

    bool isLocked() const { return _file.isLocked(); }
    bool isReleased() const { return _released; }

private:
    explicit DatabaseAdmissionHandle(FileLock file) : _file(std::move(file)) {}

    FileLock _file;
    bool _released = false;
};

} // namespace orvel
