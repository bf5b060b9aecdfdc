#pragma once

#include <QString>
#include <array>

namespace orvel {

// A database file with its companions: P, P-wal, P-shm, P-journal, in this order.
std::array<QString, 4> databaseFiles(const QString &path);
// Whether any file of the family exists.
bool hasDatabaseFiles(const QString &path);
// Deletes each file of the family that exists; throws FileSystemError.
void deleteDatabaseFiles(const QString &path);
// The same for leftovers of transient files, whose removal failing is harmless.
void deleteDatabaseFilesQuietly(const QString &path);
// Moves each existing file of the family `from` onto the same suffix of `to`,
// replacing what is there: each file is synced, then renamed durably (never copied).
// On a failure the files already moved go back (best effort) and the error is thrown.
void moveDatabaseFiles(const QString &from, const QString &to);

// The path made absolute and normalised.
QString absoluteDatabasePath(const QString &path);
// The form in which database paths are compared: absolute, normalised, lower-cased.
QString canonicalDatabasePath(const QString &path);

} // namespace orvel
