/*
 * Copies the database into a temporary directory and returns the copy's bytes, with a StateError
 * when the directory, size or read check fails.
 */
#include "features/settings/settings_backup.h"

#include "core/database/handle/app_database.h"
#include "core/errors/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace orvel {

void checkBackupTransferSize(const QString &path)
{
    if (QFileInfo(path).size() > kBackupTransferLimit)
        throw StateError(u"Yedek dosyası güvenli aktarım sınırını aşıyor."_s);
}

QByteArray readConsistentBackup(AppDatabase &database, const QString &fileName)
{
    QTemporaryDir directory(QDir::temp().filePath(u"orvel-backup-XXXXXX"_s));
    if (!directory.isValid())
        throw StateError(u"Geçici yedek klasörü oluşturulamadı."_s);
    const QString path = directory.filePath(fileName);
    database.createConsistentBackup(path);
    // Checked before the read, so an oversized copy is never loaded into memory.
    checkBackupTransferSize(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(u"Yedek dosyası okunamadı."_s);
    QByteArray bytes = file.readAll();
    // readAll() doesn't throw on a read error; a short result is the sign of one.
    if (bytes.size() != file.size())
        throw StateError(u"Yedek dosyası okunamadı."_s);
    return bytes;
}

} // namespace orvel
