/*
 * Renames a file through the platform's own replacing call, then flushes the directories whose
 * entries changed. The flush comes after the rename, since it is the changed entries that must
 * reach the disk.
 */
#include "core/platform/durable_rename.h"

#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace orvel {

void renameDurably(const QString &from, const QString &to)
{
#ifdef _WIN32
    const QString nativeFrom = QDir::toNativeSeparators(from);
    const QString nativeTo = QDir::toNativeSeparators(to);
    const bool renamed = MoveFileExW(reinterpret_cast<const wchar_t *>(nativeFrom.utf16()),
                                     reinterpret_cast<const wchar_t *>(nativeTo.utf16()),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    // Both names have to be on one file system; rename fails across two.
    const bool renamed = std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (!renamed)
        throw FileSystemError::fromLastError(QStringLiteral("Cannot rename file to '%1'").arg(to), from);
    const QString toDirectory = QFileInfo(to).absolutePath();
    const QString fromDirectory = QFileInfo(from).absolutePath();
    syncDirectory(toDirectory);
    // Moving "/a/x" to "/b/y" changes two directories, so both are flushed; within one directory
    // the first flush covers both names.
    if (fromDirectory != toDirectory)
        syncDirectory(fromDirectory);
}

} // namespace orvel
