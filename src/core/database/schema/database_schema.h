#pragma once

#include <QStringList>
#include <functional>

namespace orvel {

class SqlConnection;

// The schema a database file is opened at. When the file's user_version differs
// from `version`, onCreate (version 0) or onUpgrade (older) runs inside one
// exclusive transaction that also sets user_version; a newer file is refused.
// onOpen runs afterwards, outside any transaction, on every opening. onPrepare runs
// first of all, outside any transaction, on every opening of an existing file: for
// repairs without which the file's checks (and so its pre-migration copy) would fail.
struct DatabaseSchema {
    int version = 1;
    std::function<void(SqlConnection &)> onPrepare;
    std::function<void(SqlConnection &)> onCreate;
    std::function<void(SqlConnection &, int oldVersion, int newVersion)> onUpgrade;
    std::function<void(SqlConnection &)> onOpen;
    // Recreates the objects the schema derives from a file's own tables (triggers written
    // from a table's columns), so a backup's copies of them can be compared with the program's.
    std::function<void(SqlConnection &)> onDeriveObjects;
    // Objects ("type name") that older builds made and later ones keep in a file they upgrade,
    // though a new file lacks them.
    QStringList legacyObjects;
};

} // namespace orvel
