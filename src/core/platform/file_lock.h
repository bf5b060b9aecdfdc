#pragma once

#include "core/platform/file_identity.h"

#include <QString>

namespace orvel {

enum class FileLockMode { shared, exclusive };

// A whole-file lock that never waits. The lock belongs to this open handle, not to
// the process, so two handles of one process exclude each other like two processes;
// closing the handle drops its lock. Move-only.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Opens `path` for appending, creating the file (not its directory) when missing.
    static FileLock open(const QString &path);

    // Takes the lock, or throws FileSystemError at once when another handle holds
    // a conflicting one.
    void lock(FileLockMode mode);
    void unlock();
    void close();

    bool isOpen() const;
    // The identity of the open file, to compare with fileIdentity(path()): unequal once the
    // file left the path. Nothing where fileIdentity tells nothing either.
    std::optional<FileIdentity> identity() const;
    bool isLocked() const { return _locked; }
    const QString &path() const { return _path; }

private:
#ifdef _WIN32
    void *_handle = nullptr;
#else
    int _fd = -1;
#endif
    QString _path;
    bool _locked = false;
};

} // namespace orvel
