/*
 * Turns the system's last error into an exception carrying its number and text. It must run
 * straight after the failed call, since a later call may replace that error.
 */
#include "core/platform/file_system_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#endif

namespace orvel {

FileSystemError FileSystemError::fromLastError(const QString &operation, const QString &path)
{
#ifdef _WIN32
    const DWORD code = GetLastError();
    wchar_t *buffer = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // System messages end in a line break, which trimming removes; if no message was found, the
    // buffer is still null and the text stays empty.
    const QString message = buffer ? QString::fromWCharArray(buffer).trimmed() : QString();
    LocalFree(buffer);
    return FileSystemError(operation, path, int(code), message);
#else
    const int code = errno;
    return FileSystemError(operation, path, code, QString::fromLocal8Bit(std::strerror(code)));
#endif
}

} // namespace orvel
