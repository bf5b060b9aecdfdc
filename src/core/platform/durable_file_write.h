#pragma once

#include <QByteArray>
#include <QString>

namespace orvel {

// Makes `bytes` the content of the file at `path` so that a crash or a power loss leaves either
// the file that was there or the new one, whole: the bytes go to a new file beside it, which is
// flushed to the disk and renamed over `path` (renameDurably); the file is the user's alone
// (0600), whatever mode the one it replaces had. Throws FileSystemError; then
// `path` is as it was and the new file is removed (a failed removal joins the error, as
// rethrowAfterCleanup does).
void writeFileDurably(const QString &path, const QByteArray &bytes);

} // namespace orvel
