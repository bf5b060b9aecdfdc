#pragma once

#include <QString>

namespace orvel {

// Flushes a file's data to the disk; throws FileSystemError.
void syncFile(const QString &path);
// Flushes a directory's entries, so a rename into it survives a power loss.
// Windows has no such call; there it does nothing.
void syncDirectory(const QString &path);

} // namespace orvel
