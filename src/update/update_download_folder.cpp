/*
 * Gives the installer download one private folder per run, made on first need and replaced when it
 * no longer passes the owner, type and mode check.
 */
#include "update/update_download_folder.h"

#include "update/update_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <mutex>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Looked at as the name stands, a link not followed.
bool isUsersAlone(const QString &directory)
{
#ifndef _WIN32
    // The mask 07777 takes in the special bits too: 0700 passes, while 0750 or 01700 does not.
    struct stat status {};
    return ::lstat(QFile::encodeName(directory).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
#else
    // The temporary folder is the user's own there.
    return QFileInfo(directory).isDir();
#endif
}

QString madeDownloadDirectory()
{
    QTemporaryDir made(QDir::temp().filePath(u"orvel-updates-XXXXXX"_s));
    if (!made.isValid())
        throw UpdateFailureError(UpdateFailureCode::disk, u"Installer diske yazılamadı: "_s + made.errorString());
    // Otherwise the folder would be deleted when `made` goes out of scope at the return.
    made.setAutoRemove(false);
    if (!isUsersAlone(made.path()))
        throw UpdateFailureError(UpdateFailureCode::disk,
                                 u"Güncelleme klasörü yalnız bu kullanıcıya ait değil: "_s + made.path());
    return made.path();
}

} // namespace

QString updateDownloadDirectory()
{
    static std::mutex mutex;
    static QString directory;
    const std::lock_guard guard(mutex);
    // Also replaced when the temporary directory itself has changed. The lock keeps two threads
    // from each making a folder.
    if (directory.isEmpty() || QFileInfo(directory).absolutePath() != QDir::temp().absolutePath()
        || !isUsersAlone(directory))
        directory = madeDownloadDirectory();
    return directory;
}

} // namespace orvel
