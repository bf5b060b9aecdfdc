#include "core/platform/private_directory.h"

#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {

void ensurePrivateDirectory(const QString &path)
{
    const QString directory = QDir::cleanPath(path);
    if (QFileInfo(directory).isDir())
        return;
    QDir dir;
    // Another process may make it meanwhile; then it stands as that process made it.
    const bool made = dir.mkpath(QFileInfo(directory).absolutePath())
                      && (dir.mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                          || QFileInfo(directory).isDir());
    if (!made)
        throw FileSystemError(QStringLiteral("Creation failed"), directory, 0,
                              QStringLiteral("cannot create directory"));
}

} // namespace orvel
