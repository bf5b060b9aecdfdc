#pragma once

#include <QFile>
#include <QString>

namespace orvel {

// Makes sure the folder `path` exists and is readable by the user alone (0700): the database,
// its copies and the logs are nobody else's to read. Missing parents are made as usual; a
// folder that exists already, the one ORVEL_DATA_DIR names too, loses the rights of group and
// others. Throws FileSystemError when the folder cannot be made, and StateError with the
// Turkish message when it belongs to another user or cannot be tightened.
void ensurePrivateDirectory(const QString &path);

// A file of the program's that exists loses the rights of group and others (0600 for a file
// made 0644); none is made. Throws StateError with the Turkish message when it belongs to
// another user or cannot be tightened.
void ensurePrivateFile(const QString &path);

// What the program's files are made with: the database's copies and logs are the user's alone
// (0600), also once moved out of their private folder.
inline constexpr QFile::Permissions kPrivateFilePermissions = QFile::ReadOwner | QFile::WriteOwner;

// Makes the empty file `path` with kPrivateFilePermissions, for a writer that fills a file it
// is given rather than making it (SQLite's VACUUM INTO). Throws FileSystemError when it cannot,
// also when the file exists.
void createPrivateFile(const QString &path);

} // namespace orvel
