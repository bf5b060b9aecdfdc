#pragma once

#include "core/platform/directory_change_watch.h"
#include "core/platform/file_lock.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvel {

// The lease file of a database that operations enter again and again, kept open between
// them. The shared lock is taken when the first operation in flight begins and released
// when the last one ends: a restore finds the file locked through every operation and
// free between them, as with a file opened and closed around each one, for a lock and an
// unlock instead.
//
// While the file is open, its directory is watched for the lease and the `neighbours`
// (the database's own files) being removed or replaced, so an operation looks at the
// files themselves only after such a change, or where the watch cannot tell.
class HeldLeaseFile {
public:
    HeldLeaseFile(QString path, QStringList neighbours)
        : _path(std::move(path)), _neighbours(std::move(neighbours))
    {
    }
    HeldLeaseFile(const HeldLeaseFile &) = delete;
    HeldLeaseFile &operator=(const HeldLeaseFile &) = delete;

    // Begins an operation: takes the shared lock unless another operation holds it
    // already. Fails at once with the file system's lock error while a restore holds the
    // exclusive lock. Answers the directory watch's stamp, taken under the lock, for the
    // operation's checks of the neighbours.
    std::optional<quint64> enter();
    // Ends an operation; the last one releases the lock. When the release fails, the file
    // is closed, which drops the lock for certain, and the next operation opens it again.
    void leave();
    // Closes the file and ends its watch; only while no operation is in flight.
    void close();

private:
    // Locks the file now at the path: one removed or replaced meanwhile is not the one a
    // restore locks, so the lock is taken on the open file and then checked against it.
    std::optional<quint64> lockFileAtPath();
    std::optional<quint64> stamp() { return _watch ? _watch->stamp() : std::nullopt; }

    std::mutex _mutex;
    const QString _path;
    const QStringList _neighbours;
    FileLock _file;
    std::optional<FileIdentity> _openedIdentity;
    std::unique_ptr<DirectoryChangeWatch> _watch;
    std::optional<quint64> _checkedAt; // when the open file was last found at the path
    int _operations = 0;
};

} // namespace orvel
