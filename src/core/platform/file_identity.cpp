/*
 * Takes a file's device and inode numbers from stat, which follows symbolic links, so a link and
 * its target give equal identities; on Windows the answer is empty.
 */
#include "core/platform/file_identity.h"

#ifndef _WIN32
#include <QFile>
#include <sys/stat.h>
#endif

namespace orvel {

std::optional<FileIdentity> fileIdentity(const QString &path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return std::nullopt;
#else
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
#endif
}

} // namespace orvel
