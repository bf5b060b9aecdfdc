/*
 * Defines the C library's rename calls and fsync again, so that a test can make a rename fail or
 * learn what was synced. A wrapper looks up the real function once and passes the call on, unless
 * an armed RenameFailure matches the source. The objects at the end only set and clear the globals
 * that the wrappers read. This state exists once per process, so two objects of the same kind
 * should not be alive together: the end of one switches off the other.
 */
#include "core/platform/file_call_shim.h"

#ifdef __linux__

#include <QByteArray>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

// Guards gRenameMatch, gRenameError and gSynced. The two atomic flags are read without it, so
// calls take no lock while nothing is armed.
std::mutex gMutex;
std::atomic<bool> gRenameArmed{false};
QByteArray gRenameMatch;
int gRenameError = 0;
std::atomic<bool> gRecording{false};
QStringList gSynced;

// Sets errno itself when it returns true, so a wrapper need only return -1. The source is matched
// as passed in: "Plan.md." fits "/tmp/a/Plan.md.x.tmp" but not "/tmp/a/Plan.md".
bool renameMustFail(const char *source)
{
    if (!gRenameArmed.load())
        return false;
    std::lock_guard lock(gMutex);
    if (!QByteArray(source).contains(gRenameMatch))
        return false;
    errno = gRenameError;
    return true;
}

template <class Function>
Function next(const char *name)
{
    // RTLD_NEXT skips this executable's own definitions. A default lookup could find the wrapper
    // again and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char *from, const char *to) __THROW
{
    static const auto real = next<int (*)(const char *, const char *)>("rename");
    return renameMustFail(from) ? -1 : real(from, to);
}

int renameat(int fromDirectory, const char *from, int toDirectory, const char *to) __THROW
{
    static const auto real = next<int (*)(int, const char *, int, const char *)>("renameat");
    return renameMustFail(from) ? -1 : real(fromDirectory, from, toDirectory, to);
}

int renameat2(int fromDirectory, const char *from, int toDirectory, const char *to,
              unsigned int flags) __THROW
{
    static const auto real =
        next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return renameMustFail(from) ? -1 : real(fromDirectory, from, toDirectory, to, flags);
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    if (gRecording.load()) {
        char target[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        // readlink adds no terminating null, so the length has to be handed on with the buffer.
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        if (length > 0) {
            const QString path = QString::fromLocal8Bit(target, int(length));
            std::lock_guard lock(gMutex);
            // Resolved before the real fsync runs, so the entry keeps the name the file had at
            // this call, even if it is renamed later.
            gSynced << QFileInfo(path).canonicalFilePath();
        }
    }
    return real(fd);
}

} // extern "C"

namespace orvel::testing {

RenameFailure::RenameFailure(const QString &sourceContains, int error)
{
    std::lock_guard lock(gMutex);
    gRenameMatch = sourceContains.toLocal8Bit();
    gRenameError = error;
    // Armed last, once the text and the error code are in place.
    gRenameArmed.store(true);
}

RenameFailure::~RenameFailure()
{
    gRenameArmed.store(false);
}

SyncRecorder::SyncRecorder()
{
    std::lock_guard lock(gMutex);
    gSynced.clear();
    gRecording.store(true);
}

SyncRecorder::~SyncRecorder()
{
    gRecording.store(false);
}

QStringList SyncRecorder::syncedFiles() const
{
    std::lock_guard lock(gMutex);
    return gSynced;
}

} // namespace orvel::testing

#else

namespace orvel::testing {

RenameFailure::RenameFailure(const QString &, int) {}
RenameFailure::~RenameFailure() = default;
SyncRecorder::SyncRecorder() = default;
SyncRecorder::~SyncRecorder() = default;
QStringList SyncRecorder::syncedFiles() const
{
    return {};
}

} // namespace orvel::testing

#endif
