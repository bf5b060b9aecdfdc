#pragma once

#include <QString>

namespace orvel {

// Gives the file at `from` the name `to`, replacing a file there, in one step of the
// file system: rename(2), or MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH on Windows. It never falls back to copying: a failure throws
// FileSystemError and leaves both names as they were. Afterwards the directory
// entries are flushed (syncDirectory), so the new name survives a power loss.
void renameDurably(const QString &from, const QString &to);

} // namespace orvel
