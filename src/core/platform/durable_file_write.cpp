#include "core/platform/durable_file_write.h"

#include "core/errors/cleanup_failure.h"
#include "core/platform/durable_rename.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"
#include "core/platform/private_directory.h"

#include <QFile>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace orvel {

void writeFileDurably(const QString &path, const QByteArray &bytes)
{
    // Beside the target, so the rename never crosses a file system; a name of its own, so two
    // writes never share it. The user's alone, as every file the program writes.
    const QString temporary =
        path + u'.' + QString::number(QRandomGenerator::system()->generate64(), 16) + u".tmp"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFilePermissions))
        throw FileSystemError(u"Cannot create file"_s, temporary, int(file.error()), file.errorString());
    try {
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw FileSystemError(u"Cannot write file"_s, temporary, int(file.error()), file.errorString());
        file.close();
        syncFile(temporary);
        renameDurably(temporary, path);
    } catch (...) {
        rethrowAfterCleanup(std::current_exception(), [&] {
            file.close();
            if (QFile::exists(temporary) && !QFile::remove(temporary))
                throw FileSystemError(u"Cannot remove file"_s, temporary, 0, u"removal failed"_s);
        });
    }
}

} // namespace orvel
