/*
 * Copies an installer into an anonymous memory file, seals it, and offers it both for reading and
 * as a program path. The constructor either finishes all of this or throws, and the descriptor it
 * opens lives as long as the object.
 */
#include "update/sealed_installer_copy.h"

#include "update/update_failure.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U // Linux 6.3: the copy is a program; older kernels take it without
#endif

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

[[noreturn]] void cannotCopy(const QString &path)
{
    throw UpdateFailureError(UpdateFailureCode::installerLaunch, u"Installer kopyalanamadı: "_s + path);
}

// A file in memory that may be sealed and started; not closed on exec, so the child that
// starts it inherits the descriptor its program name points at.
int sealableMemoryFile(const char *name)
{
    const int made = ::memfd_create(name, MFD_ALLOW_SEALING | MFD_EXEC);
    // EINVAL is how a kernel that does not know MFD_EXEC refuses it, so only that error leads to a
    // second try.
    if (made >= 0 || errno != EINVAL)
        return made;
    return ::memfd_create(name, MFD_ALLOW_SEALING);
}

bool copyAll(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t read = ::read(from, buffer, sizeof buffer);
        if (read == 0)
            return true;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take fewer bytes than asked, so the rest is sent again; an interrupted one
        // counts as 0 bytes.
        for (ssize_t written = 0; written < read;) {
            const ssize_t wrote = ::write(to, buffer + written, size_t(read - written));
            if (wrote < 0 && errno != EINTR)
                return false;
            written += std::max<ssize_t>(wrote, 0);
        }
    }
}

} // namespace

SealedInstallerCopy::SealedInstallerCopy(const QString &path)
{
    const int source = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        cannotCopy(path);
    _descriptor = sealableMemoryFile("orvel-installer");
    const bool copied = _descriptor >= 0 && copyAll(source, _descriptor);
    ::close(source);
    // The order matters: the write seal would refuse the copying, and F_SEAL_SEAL then bars any
    // change to the seals.
    if (!copied
        || ::fcntl(_descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0
        || !_contents.open(_descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        // A throwing constructor never reaches the destructor, so the descriptor is closed here.
        if (_descriptor >= 0)
            ::close(_descriptor);
        cannotCopy(path);
    }
}

SealedInstallerCopy::~SealedInstallerCopy()
{
    _contents.close();
    ::close(_descriptor);
}

QIODevice &SealedInstallerCopy::contents()
{
    // The position is wherever the copying or an earlier reader left it.
    _contents.seek(0);
    return _contents;
}

// The path resolves inside the process that opens it, so this object must live until the child has
// started.
QString SealedInstallerCopy::program() const { return u"/proc/self/fd/"_s + QString::number(_descriptor); }

} // namespace orvel
