#pragma once

#include "core/platform/file_identity.h"

#include <QString>
#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class SqlConnection;

// Whether the -wal and -shm files a handle's connections use are still the ones at the
// database's path. SQLite opens them by name once; when another program deletes them, the
// next process to open the database makes new ones, and its writes and this handle's old
// log would then overwrite each other. What stands at the path is taken as the writer's
// own when that writer is first seen (the connections of a process share one index).
// Thread-safe.
class WalCompanionWatch {
public:
    // Takes the files at the path as the new `writer`'s.
    void watch(const std::shared_ptr<SqlConnection> &writer, const QString &databasePath);
    // Whether a file taken as `writer`'s is no longer the one at the path; the first look
    // for a writer takes the files there, as does a look at a file that was missing. With
    // the database directory's watch `stamp` equal to that of a look that found nothing
    // left, nothing is looked at.
    bool haveLeft(const std::shared_ptr<SqlConnection> &writer, const QString &databasePath,
                  const std::optional<quint64> &stamp = std::nullopt);

private:
    // Compares the files at the path with those taken, taking those not taken yet.
    bool _look(const QString &databasePath);

    std::mutex _mutex;
    std::weak_ptr<SqlConnection> _writer;
    std::array<std::optional<FileIdentity>, 2> _files; // -wal, -shm
    std::optional<quint64> _checkedAt;                  // the last look that found them in place
};

} // namespace orvel
