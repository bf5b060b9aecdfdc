#pragma once

#include "core/errors/errors.h"

namespace orvel {

// A failed file-system call: the operation, the path and the system's error text.
class FileSystemError : public StateError {
public:
    FileSystemError(const QString &operation, const QString &path, int osCode,
                    const QString &osMessage)
        : StateError(QStringLiteral("%1, path = '%2' (OS Error: %3, errno = %4)")
                         .arg(operation, path, osMessage)
                         .arg(osCode)),
          _osCode(osCode)
    {
    }
    int osCode() const noexcept { return _osCode; }

    // Builds the error from errno (POSIX) or GetLastError() (Windows) of the failed call.
    static FileSystemError fromLastError(const QString &operation, const QString &path);

private:
    int _osCode;
};

} // namespace orvel
