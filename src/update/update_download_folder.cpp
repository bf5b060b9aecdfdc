#include "update/update_download_folder.h"

#include "update/update_failure.h"

#include <QDir>
#include <QFile>

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace orvel {

QString updateDownloadDirectory()
{
    const QString directory = QDir::temp().filePath(u"orvel-updates"_s);
#ifndef _WIN32
    const QByteArray native = QFile::encodeName(directory);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw UpdateFailureError(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + directory);
    // Looked at as the name stands, a link not followed: only a folder of ours, 0700, is used.
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 07777) != 0700)
        throw UpdateFailureError(UpdateFailureCode::disk, u"Güncelleme klasörü yalnız bu kullanıcıya ait değil: "_s + directory);
#else
    // The temporary folder is the user's own there.
    if (!QDir().mkpath(directory))
        throw UpdateFailureError(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + directory);
#endif
    return directory;
}

} // namespace orvel
