#pragma once

#include <QString>

namespace orvel {

// Flushes a file's data to the disk; throws FileSystemError.
void syncFile(const QString &path);
// Starts writing the file's changed pages to the disk and returns without waiting for them, so
// a later sync of the file has less left to wait for. A hint: where the system has no such
// call it does nothing, and a failure is left to the later sync, which writes what this did not.
void startFileWriteback(const QString &path);
// Flushes a directory's entries, so a rename into it survives a power loss.
// Windows has no such call; there it does nothing.
void syncDirectory(const QString &path);

} // namespace orvel
