#pragma once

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
};

} // namespace orvel
