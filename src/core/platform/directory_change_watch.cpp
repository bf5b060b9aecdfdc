/*
 * Keeps an inotify descriptor on a directory and the directories above it, and turns the queued
 * events into a stamp that moves when a watched name changes. The constructor sets the watches and
 * gives up at once where events could be missed; each call of stamp() drains the queue and
 * compares the names. A closed descriptor (-1) is the single sign that the watch cannot tell, and
 * it is never opened again. Outside Linux the class has no watch and gives no stamp.
 */
#include "core/platform/directory_change_watch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef __linux__
#include <atomic>
#include <cerrno>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace orvel {

#ifdef __linux__
namespace {

// Every stamp any watch hands out is new, so a stamp kept from a watch since replaced can
// never equal one of its successor's.
std::atomic<quint64> gLastStamp{0};

// File systems whose every change passes through this kernel, so none goes unheard.
bool onLocalFileSystem(const QByteArray &path)
{
    struct statfs status {};
    // A path that cannot be examined counts as not local.
    if (::statfs(path.constData(), &status) != 0)
        return false;
    switch (status.f_type) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 as well
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// A link's target can change without an event in the link's directory.
bool isSymbolicLink(const QByteArray &path)
{
    // lstat looks at the entry itself and not at its target; a missing entry is no link.
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

// Starts with a new stamp of its own, so a check remembered from an earlier watch does not pass as
// still valid here.
DirectoryChangeWatch::DirectoryChangeWatch(const QString &directory, const QStringList &names)
    : _directory(QFile::encodeName(QDir::cleanPath(QFileInfo(directory).absoluteFilePath()))),
      _changes(++gLastStamp)
{
    for (const QString &name : names)
        _names.push_back(QFile::encodeName(name));
    const QString absolute = QFile::decodeName(_directory);
    // The canonical path is empty for a missing directory and differs when any part of the path is
    // a link.
    if (QFileInfo(absolute).canonicalFilePath() != absolute)
        return; // missing, or reached through a link
    // Non-blocking, so that a look with no events queued returns at once instead of waiting for
    // one.
    _fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (_fd < 0)
        return;
    // Listens for names appearing, vanishing or being renamed. Writing into an existing file in
    // place raises none of these events and leaves the stamp as it is.
    _directoryWatch = ::inotify_add_watch(_fd, _directory.constData(),
                                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                              | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR);
    bool trusted = _directoryWatch >= 0 && onLocalFileSystem(_directory);
    // The directories above: once one moves, the path leads to another directory.
    for (QString above = absolute; trusted && above != QDir::rootPath();) {
        // For "/a/b/c" this visits "/a/b", "/a" and "/". The root is checked for its file system
        // only, as it cannot be moved or removed.
        above = QFileInfo(above).path();
        const QByteArray encoded = QFile::encodeName(above);
        trusted = onLocalFileSystem(encoded)
               && (above == QDir::rootPath()
                   || ::inotify_add_watch(_fd, encoded.constData(), IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR) >= 0);
    }
    // Looked at after the watch is set: a name that becomes a link later raises an event, and
    // _drain() checks it again.
    for (const QByteArray &name : _names)
        trusted = trusted && !isSymbolicLink(_directory + '/' + name);
    if (!trusted)
        _stopTrusting();
}

DirectoryChangeWatch::~DirectoryChangeWatch()
{
    _stopTrusting();
}

std::optional<quint64> DirectoryChangeWatch::stamp()
{
    // Covers the descriptor, the queue and `_changes` together, so two callers cannot each take
    // part of the events.
    std::lock_guard lock(_mutex);
    if (_fd < 0 || !_drain())
        return std::nullopt;
    return _changes;
}

bool DirectoryChangeWatch::_drain()
{
    // The kernel writes whole event records into the buffer, and they are read in place, so it
    // needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // The queue is empty: everything that happened up to now has been counted.
        if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (length <= 0) {
            _stopTrusting();
            return false;
        }
        std::vector<bool> changed(_names.size(), false);
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Records vary in length, as the name follows the fixed part and `len` counts its
            // padding too.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: any entry may have changed.
                _changes = ++gLastStamp;
                // Marks every name, so the link check below covers those whose events were lost.
                changed.assign(_names.size(), true);
            } else if (event->wd != _directoryWatch
                       || (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT))) {
                // An event from a directory above, or one about the directory itself, means the
                // path may now lead elsewhere.
                _stopTrusting();
                return false;
            } else if (event->len > 0) {
                for (std::size_t i = 0; i < _names.size(); ++i) {
                    // Other entries of the directory raise events too, but do not move the stamp.
                    if (_names[i] == event->name) {
                        _changes = ++gLastStamp;
                        changed[i] = true;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < _names.size(); ++i) {
            // A name replaced by a link can change through its target unheard, so the watch ends
            // here.
            if (changed[i] && isSymbolicLink(_directory + '/' + _names[i])) {
                _stopTrusting();
                return false;
            }
        }
    }
}

void DirectoryChangeWatch::_stopTrusting()
{
    // Closing the descriptor drops all its watches. Setting it to -1 makes a second call, such as
    // the destructor's, do nothing.
    if (_fd >= 0)
        ::close(_fd);
    _fd = -1;
}

#else

DirectoryChangeWatch::DirectoryChangeWatch(const QString &directory, const QStringList &names)
    : _directory(QFile::encodeName(directory))
{
    Q_UNUSED(names);
}

DirectoryChangeWatch::~DirectoryChangeWatch() = default;

std::optional<quint64> DirectoryChangeWatch::stamp()
{
    // Without a stamp unchangedSince() is false, so callers look at the files each time.
    return std::nullopt;
}

bool DirectoryChangeWatch::_drain()
{
    return false;
}

void DirectoryChangeWatch::_stopTrusting() {}

#endif

} // namespace orvel
