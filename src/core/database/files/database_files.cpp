/*
 * Treats a SQLite database and its companion files as one family when looking for, deleting or
 * moving them. One suffix list drives these operations, so they cover the same files in the same
 * order. Path helpers give the absolute form and a form for comparison.
 */
#include "core/database/files/database_files.h"

#include "core/platform/durable_rename.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace orvel {
namespace {

// The empty suffix stands for the database file itself, so it is handled first.
const std::array<QString, 4> kSuffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                          QStringLiteral("-journal")};

void removeFile(const QString &path)
{
    QFile file(path);
    if (!file.remove())
        throw FileSystemError(QStringLiteral("Deletion failed"), path, int(file.error()),
                              file.errorString());
}

} // namespace

std::array<QString, 4> databaseFiles(const QString &path)
{
    std::array<QString, 4> files;
    for (std::size_t i = 0; i < kSuffixes.size(); ++i)
        files[i] = path + kSuffixes[i];
    return files;
}

bool hasDatabaseFiles(const QString &path)
{
    for (const QString &file : databaseFiles(path)) {
        if (QFileInfo::exists(file))
            return true;
    }
    return false;
}

void deleteDatabaseFiles(const QString &path)
{
    // Stops at the first file that can't be removed; the ones after it stay.
    for (const QString &file : databaseFiles(path)) {
        if (QFileInfo::exists(file))
            removeFile(file);
    }
}

void deleteDatabaseFilesQuietly(const QString &path)
{
    try {
        deleteDatabaseFiles(path);
    } catch (const FileSystemError &) {
        // The caller's own outcome is what matters.
    }
}

void moveDatabaseFiles(const QString &from, const QString &to)
{
    // Holds the suffixes already renamed. One is added only after its rename returned, so the
    // rollback leaves the file that failed alone.
    std::vector<QString> moved;
    try {
        for (const QString &suffix : kSuffixes) {
            if (!QFileInfo::exists(from + suffix))
                continue;
            if (QFileInfo::exists(to + suffix))
                removeFile(to + suffix);
            // The data goes to the disk before the new name does, so the name never
            // survives a power loss without its content.
            syncFile(from + suffix);
            renameDurably(from + suffix, to + suffix);
            moved.push_back(suffix);
        }
    } catch (...) {
        // Undone in reverse order: if "-shm" fails after the database and "-wal" moved, "-wal"
        // goes back first, then the database. A file system error on one does not stop the others
        // from being tried.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            try {
                if (QFileInfo::exists(to + *it))
                    renameDurably(to + *it, from + *it);
            } catch (const FileSystemError &) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

QString absoluteDatabasePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString canonicalDatabasePath(const QString &path)
{
    // Meant for comparing, not for opening: "/Data/./Orvel.sqlite" becomes "/data/orvel.sqlite",
    // which a case-sensitive file system treats as another file.
    return absoluteDatabasePath(path).toLower();
}

} // namespace orvel
