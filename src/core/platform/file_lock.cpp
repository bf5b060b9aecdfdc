/*
 * Locks a whole file through one open handle, with flock on POSIX systems and LockFileEx on
 * Windows. open returns an object that owns the handle, lock and unlock keep _locked in step with
 * the system, and close, which the destructor also calls, gives up both. A null handle or a
 * descriptor of -1 marks an object that holds nothing, and close then returns at once. Failed
 * system calls are thrown as FileSystemError, except in the destructor and in identity.
 */
#include "core/platform/file_lock.h"

#include "core/platform/file_system_error.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvel {

FileLock::~FileLock()
{
    try {
        close();
    } catch (...) {
        // Nothing sensible is left to do with a handle that will not close.
    }
}

// The source is left without a handle and unlocked, so its destructor closes nothing and the
// handle keeps a single owner.
FileLock::FileLock(FileLock &&other) noexcept
    :
#ifdef _WIN32
      _handle(std::exchange(other._handle, nullptr)),
#else
      _fd(std::exchange(other._fd, -1)),
#endif
      _path(std::move(other._path)), _locked(std::exchange(other._locked, false))
{
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        // Takes over the old handle and closes it at the end of this block. A failing close is
        // swallowed by that object's destructor; calling close() here could throw out of a
        // noexcept operator.
        FileLock discarded(std::move(*this));
#ifdef _WIN32
        _handle = std::exchange(other._handle, nullptr);
#else
        _fd = std::exchange(other._fd, -1);
#endif
        _path = std::move(other._path);
        _locked = std::exchange(other._locked, false);
    }
    return *this;
}

#ifdef _WIN32

FileLock FileLock::open(const QString &path)
{
    FileLock lock;
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null, which leaves null free to
    // mean "not open" in _handle.
    if (handle == INVALID_HANDLE_VALUE)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot open file"), path);
    lock._handle = handle;
    lock._path = path;
    return lock;
}

bool FileLock::isOpen() const
{
    return _handle != nullptr;
}

std::optional<FileIdentity> FileLock::identity() const
{
    return std::nullopt;
}

void FileLock::lock(FileLockMode mode)
{
    OVERLAPPED whole = {};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (mode == FileLockMode::exclusive)
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    // The zeroed OVERLAPPED starts the range at byte 0 and the two MAXDWORD halves give it the
    // greatest length, so bytes appended later are covered too. unlock must name the same range.
    if (!LockFileEx(_handle, flags, 0, MAXDWORD, MAXDWORD, &whole))
        throw FileSystemError::fromLastError(QStringLiteral("lock failed"), _path);
    _locked = true;
}

void FileLock::unlock()
{
    if (!_locked)
        return;
    OVERLAPPED whole = {};
    if (!UnlockFileEx(_handle, 0, MAXDWORD, MAXDWORD, &whole))
        throw FileSystemError::fromLastError(QStringLiteral("unlock failed"), _path);
    _locked = false;
}

void FileLock::close()
{
    if (!_handle)
        return;
    const bool closed = CloseHandle(_handle);
    _handle = nullptr;
    _locked = false;
    if (!closed)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot close file"), _path);
}

#else

FileLock FileLock::open(const QString &path)
{
    FileLock lock;
    // Only this user's processes take the locks: nobody else needs to open the file.
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                          0600);
    if (fd < 0)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot open file"), path);
    lock._fd = fd;
    lock._path = path;
    return lock;
}

bool FileLock::isOpen() const
{
    return _fd >= 0;
}

std::optional<FileIdentity> FileLock::identity() const
{
    struct stat status {};
    // On a closed lock the descriptor is -1, so fstat fails and the answer is empty.
    if (::fstat(_fd, &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

void FileLock::lock(FileLockMode mode)
{
    // flock locks belong to the open file description, unlike fcntl's process locks.
    const int operation = (mode == FileLockMode::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(_fd, operation) != 0)
        throw FileSystemError::fromLastError(QStringLiteral("lock failed"), _path);
    _locked = true;
}

void FileLock::unlock()
{
    if (!_locked)
        return;
    if (::flock(_fd, LOCK_UN) != 0)
        throw FileSystemError::fromLastError(QStringLiteral("unlock failed"), _path);
    _locked = false;
}

void FileLock::close()
{
    if (_fd < 0)
        return;
    // The descriptor is forgotten before the result is checked: its number may soon belong to
    // another file, which a second close would then hit.
    const int result = ::close(std::exchange(_fd, -1));
    _locked = false;
    if (result != 0)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot close file"), _path);
}

#endif

} // namespace orvel
