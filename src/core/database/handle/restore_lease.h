#pragma once

#include "core/platform/file_lock.h"

#include <QString>
#include <mutex>
#include <optional>

namespace orvel {

// The exclusive restore lease one handle takes on one database: the database's lease
// file locked exclusively without waiting, which no operation of any process can run
// beside, and the database's canonical path in a record of the process, which keeps two
// handles of one process from restoring the same file.
class RestoreLease {
public:
    RestoreLease() = default;
    RestoreLease(const RestoreLease &) = delete;
    RestoreLease &operator=(const RestoreLease &) = delete;

    // Takes the lease on the database at `canonicalPath` by locking `leaseFilePath`;
    // already held on that path, does nothing. Fails with "Başka bir veritabanı için
    // bakım lease'i tutuluyor." while held on another path, with "Bu veritabanında başka
    // bir geri yükleme sürüyor." while another handle of the process restores the file,
    // and at once with the file system's lock error while any operation holds its lease.
    void acquire(const QString &canonicalPath, const QString &leaseFilePath);
    // Closes the lease file, which drops the lock, and forgets the path. A failure
    // part-way leaves the rest for the next acquire or release.
    void release();
    // Whether the lease is held on the database at `canonicalPath`.
    bool covers(const QString &canonicalPath) const;

private:
    mutable std::mutex _mutex;
    std::optional<FileLock> _file;
    std::optional<QString> _path;
    bool _held = false;
};

} // namespace orvel
