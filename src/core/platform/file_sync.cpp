/*
 * Pushes written data towards the disk, with fsync on POSIX systems and FlushFileBuffers on
 * Windows. Files and directories share one POSIX helper that opens the path anew, syncs it and
 * closes it; failures to open or sync are thrown, while the early writeback stays silent.
 */
#include "core/platform/file_sync.h"

#include "core/platform/file_system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orvel {
namespace {

#ifndef _WIN32
void syncPath(const QString &path, int flags)
{
    const int fd = ::open(path.toLocal8Bit().constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot open file"), path);
    if (::fsync(fd) != 0) {
        // The error is built before the descriptor is closed, because close may overwrite errno.
        const FileSystemError error = FileSystemError::fromLastError(QStringLiteral("fsync failed"), path);
        ::close(fd);
        throw error;
    }
    ::close(fd);
}
#endif

} // namespace

void syncFile(const QString &path)
{
#ifdef _WIN32
    // FlushFileBuffers needs a handle with write access, although nothing is written here.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot open file"), path);
    if (!FlushFileBuffers(handle)) {
        const FileSystemError error = FileSystemError::fromLastError(QStringLiteral("flush failed"), path);
        CloseHandle(handle);
        throw error;
    }
    CloseHandle(handle);
#else
    syncPath(path, O_RDONLY);
#endif
}

void startFileWriteback(const QString &path)
{
#ifdef __linux__
    // In the call below, offset 0 with length 0 means from the start through the end of the file.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

void syncDirectory(const QString &path)
{
#ifdef _WIN32
    Q_UNUSED(path);
#else
    syncPath(path, O_RDONLY | O_DIRECTORY);
#endif
}

} // namespace orvel
