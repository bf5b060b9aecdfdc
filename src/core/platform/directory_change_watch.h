#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

// Tells whether some entries of one directory may have changed, for one system call per
// look instead of a look at each file. Where it cannot tell, it says so and the caller
// looks at the files themselves: off Linux; on a file system another machine or a
// user-space driver may change unseen (only local disks and memory file systems are
// trusted); for a directory reached through a symbolic link or a watched name that is
// one; and for good once the directory or one above it was moved or removed, since the
// path then leads elsewhere. Thread-safe.
class DirectoryChangeWatch {
public:
    // Watches the entries `names` of `directory` being created, removed, renamed or
    // replaced from here on.
    DirectoryChangeWatch(const QString &directory, const QStringList &names);
    ~DirectoryChangeWatch();
    DirectoryChangeWatch(const DirectoryChangeWatch &) = delete;
    DirectoryChangeWatch &operator=(const DirectoryChangeWatch &) = delete;

    // A stamp that differs from every earlier one, of this watch or any other, once a
    // watched entry may have changed after that earlier look; equal stamps mean nothing
    // changed in between. Nothing when the watch cannot tell.
    std::optional<quint64> stamp();

private:
    // Reads the events queued since the last look; false once the watch cannot tell.
    bool _drain();
    void _stopTrusting();

    std::mutex _mutex;
    const QByteArray _directory;
    std::vector<QByteArray> _names;
    int _fd = -1;
    int _directoryWatch = -1;
    quint64 _changes = 0; // the stamp of the latest change heard of
};

// Whether a check that passed at stamp `checked` still holds at stamp `now`.
inline bool unchangedSince(const std::optional<quint64> &checked, const std::optional<quint64> &now)
{
    return now && checked == now;
}

} // namespace orvel
