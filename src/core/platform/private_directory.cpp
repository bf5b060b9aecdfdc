#include "core/platform/private_directory.h"

#include "core/platform/file_system_error.h"

#include <QDir>
#include <QFileInfo>

#ifndef _WIN32
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Takes every right of group and others from `path`, found by its name: a descriptor opened
// and closed here would drop the locks SQLite holds on the same file in this process. One of
// another user's is refused; its owner could open it again at any time. `what` names it in
// the message ("klasörü", "dosyası"). Windows keeps a user's folders to them by their ACLs.
void keepToOwner(const QString &path, const QString &what)
{
#ifndef _WIN32
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        if (errno == ENOENT)
            return;
        throw FileSystemError::fromLastError(u"Stat failed"_s, path);
    }
    if (status.st_uid != ::geteuid())
        throw StateError(u"Veri %1 başka bir kullanıcıya ait olduğu için kullanılamıyor: %2"_s.arg(what, path));
    if ((status.st_mode & 077) != 0 && ::chmod(native.constData(), status.st_mode & 0700) != 0)
        throw StateError(u"Veri %1 yalnız bu kullanıcıya açık hâle getirilemedi: %2"_s.arg(what, path));
#else
    Q_UNUSED(path);
    Q_UNUSED(what);
#endif
}

} // namespace

void ensurePrivateDirectory(const QString &path)
{
    const QString directory = QDir::cleanPath(path);
    if (!QFileInfo(directory).isDir()) {
        QDir dir;
        // Another process may make it meanwhile; then it is tightened as any existing one.
        const bool made = dir.mkpath(QFileInfo(directory).absolutePath())
                          && (dir.mkdir(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
                              || QFileInfo(directory).isDir());
        if (!made)
            throw FileSystemError(u"Creation failed"_s, directory, 0, u"cannot create directory"_s);
    }
    keepToOwner(directory, u"klasörü"_s);
}

void ensurePrivateFile(const QString &path) { keepToOwner(path, u"dosyası"_s); }

void createPrivateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFilePermissions))
        throw FileSystemError(u"Cannot create file"_s, path, int(file.error()), file.errorString());
}

} // namespace orvel
