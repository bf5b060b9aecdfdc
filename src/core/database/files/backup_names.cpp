/*
 * Derives backup file names and transient stamps from the clock, and decides from a version text
 * whether SQLite can write a compact copy. Safety copies also get their directory prepared and
 * their name checked against existing files.
 */
#include "core/database/files/backup_names.h"

#include "core/database/files/database_files.h"
#include "core/platform/private_directory.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <chrono>

namespace orvel {
namespace {

qint64 nowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

QString orvelBackupFileName()
{
    return QStringLiteral("orvel-backup-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"))
        + QStringLiteral(".sqlite");
}

QString persistentSafetyBackupPath(const QString &databasePath, const QString &label)
{
    const QString directory = QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backups"));
    ensurePrivateDirectory(directory);
    // The clock is read once, so date, time and microseconds belong to the same instant. For
    // example, 1700000000123456 gives 20231114-221320 and, from the remainder 456, the padded
    // ending 000456.
    const qint64 micros = nowMicroseconds();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC);
    const QString base = QStringLiteral("orvel-%1-%2%3-%4-%5")
                             .arg(label, QString::number(utc.date().year()),
                                  utc.toString(QStringLiteral("MMdd")),
                                  utc.toString(QStringLiteral("HHmmss")))
                             .arg(micros % 1000, 6, 10, QLatin1Char('0'));
    QString path = QDir(directory).filePath(base + QStringLiteral(".sqlite"));
    // The whole file family counts, so a leftover "-wal" alone also makes a name taken. The
    // numbering starts at 2, the unsuffixed name being the first.
    for (int suffix = 2; hasDatabaseFiles(path); ++suffix)
        path = QDir(directory).filePath(base + QStringLiteral("-%1.sqlite").arg(suffix));
    return path;
}

bool supportsVacuumInto(const QString &versionText)
{
    const QStringList parts = versionText.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return false;
    bool majorOk = false;
    bool minorOk = false;
    // Parts are compared as numbers, since as text "3.9" would sort after "3.27". A text with
    // fewer than two parts, or with a non-numeric major or minor part, counts as unsupported.
    const int major = parts[0].toInt(&majorOk);
    const int minor = parts[1].toInt(&minorOk);
    if (!majorOk || !minorOk)
        return false;
    bool patchOk = false;
    const int patch = parts.size() > 2 ? parts[2].toInt(&patchOk) : 0;
    return major > 3 || (major == 3 && minor > 27)
        || (major == 3 && minor == 27 && (patchOk ? patch : 0) >= 0);
}

QString fileStamp()
{
    return QString::number(nowMicroseconds());
}

} // namespace orvel
