/*
 * Keeps the record of a running restore as a small JSON file beside the database and checks its
 * values whenever an intent is built. The constructor and read share validValues, so a file cannot
 * bring in a value the constructor would refuse. write turns payload into text, stores it under a
 * temporary name and renames it to the final one; read parses the same members back. The database
 * path is not part of the file, so read takes it from its caller.
 */
#include "core/database/restore/restore_intent.h"

#include "core/database/files/backup_names.h"
#include "core/errors/errors.h"
#include "core/platform/durable_rename.h"
#include "core/platform/file_sync.h"
#include "core/platform/file_system_error.h"
#include "core/platform/private_directory.h"
#include "core/utils/uuid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orvel {
namespace {

const QString kSuffix = QStringLiteral(".restore-intent.json");

bool matchesWhole(const QString &pattern, const QString &text)
{
    // Anchoring makes the pattern cover the whole text; without it, 70 hex digits would pass as a
    // digest because 64 of them match.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

bool validValues(const QString &backup, const QString &sha256, const QString &nonce,
                 qint64 ownerPid, const QString &ownerToken)
{
    // The name pattern admits no slash, so backupPath cannot lead out of the backups directory.
    // "orvel-pre-restore-2024-1.sqlite" passes, "../orvel-pre-restore-1.sqlite" does not.
    return matchesWhole(QStringLiteral("orvel-pre-restore-[0-9-]+\\.sqlite"), backup)
        && matchesWhole(QStringLiteral("[a-f0-9]{64}"), sha256)
        && matchesWhole(QStringLiteral("[0-9]+"), nonce) && ownerPid > 0
        && (ownerToken.isEmpty() || matchesWhole(QStringLiteral("[a-f0-9]{32}"), ownerToken));
}

[[noreturn]] void refuse()
{
    throw StateError(QStringLiteral("Geri yükleme işlem kaydı doğrulanamadı."));
}

} // namespace

RestoreIntent::RestoreIntent(QString databasePath, QString backup, QString sha256, QString nonce,
                             qint64 ownerPid, QString ownerToken)
    : _databasePath(std::move(databasePath)), _backup(std::move(backup)),
      _sha256(std::move(sha256)), _nonce(std::move(nonce)), _ownerPid(ownerPid),
      _ownerToken(std::move(ownerToken))
{
    // The members are checked because the parameters have already been moved from.
    if (!validValues(_backup, _sha256, _nonce, _ownerPid, _ownerToken))
        throw ArgumentError(QStringLiteral("Invalid restore intent values"),
                            QStringLiteral("backup"), _backup);
}

QString RestoreIntent::filePath(const QString &databasePath)
{
    return databasePath + kSuffix;
}

const QString &RestoreIntent::processToken()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together.
    static const QString token = randomHex32();
    return token;
}

bool RestoreIntent::isOwnedByThisProcess() const
{
    return _ownerPid == QCoreApplication::applicationPid() && _ownerToken == processToken();
}

QString RestoreIntent::backupPath() const
{
    // A relative database path is resolved against the current directory. For /data/app.sqlite the
    // result is /data/backups/ followed by the backup name.
    return QDir(QFileInfo(_databasePath).absolutePath())
        .filePath(QStringLiteral("backups/") + _backup);
}

Json RestoreIntent::payload() const
{
    // The member names and the version must stay in step with read, which refuses a version other
    // than 1.
    Json object = Json::object();
    object["version"] = 1;
    object["backup"] = jsonString(_backup);
    object["sha256"] = jsonString(_sha256);
    object["nonce"] = jsonString(_nonce);
    object["ownerPid"] = _ownerPid;
    object["ownerToken"] = jsonString(_ownerToken);
    return object;
}

bool RestoreIntent::sameOperation(const RestoreIntent &other) const
{
    return _backup == other._backup && _sha256 == other._sha256 && _nonce == other._nonce
        && _ownerPid == other._ownerPid && _ownerToken == other._ownerToken;
}

std::optional<RestoreIntent> RestoreIntent::read(const QString &databasePath)
{
    const QString path = filePath(databasePath);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    // The size is tested before reading so that a huge file is not loaded, and again on the bytes
    // read, since the file may grow in between.
    if (file.size() > maxFileSize || !file.open(QIODevice::ReadOnly))
        refuse();
    const QByteArray bytes = file.readAll();
    if (bytes.size() > maxFileSize)
        refuse();
    const Json value = parseJsonUtf8(bytes.toStdString());
    if (!value.is_object())
        refuse();
    // An absent key is read as null, which fails the type checks below except for ownerToken,
    // where null is allowed. The static object keeps the returned reference valid after the lambda
    // ends.
    const auto member = [&](const char *key) -> const Json & {
        static const Json missing;
        const auto it = value.find(key);
        return it == value.end() ? missing : *it;
    };
    const Json &version = member("version");
    const Json &backup = member("backup");
    const Json &sha256 = member("sha256");
    const Json &nonce = member("nonce");
    const Json &ownerPid = member("ownerPid");
    const Json &ownerToken = member("ownerToken");
    if (!version.is_number() || version != 1 || !backup.is_string() || !sha256.is_string()
        || !nonce.is_string() || !ownerPid.is_number_integer()
        || !(ownerToken.is_null() || ownerToken.is_string()))
        refuse();
    const QString token = ownerToken.is_string() ? jsonText(ownerToken.get<std::string>()) : QString();
    const QString backupName = jsonText(backup.get<std::string>());
    const QString digest = jsonText(sha256.get<std::string>());
    const QString stamp = jsonText(nonce.get<std::string>());
    const qint64 pid = ownerPid.get<qint64>();
    // Checked ahead of the constructor so that bad values in a file end in the StateError of
    // refuse, not in an ArgumentError.
    if (!validValues(backupName, digest, stamp, pid, token))
        refuse();
    return RestoreIntent(databasePath, backupName, digest, stamp, pid, token);
}

void RestoreIntent::write() const
{
    const QString target = filePath(_databasePath);
    // Nonce and file stamp are both in the name, and NewOnly below refuses to open a file that
    // already exists, so an earlier leftover is not overwritten.
    const QString temporary = target + QStringLiteral(".") + _nonce + QStringLiteral(".")
                            + fileStamp() + QStringLiteral(".tmp");
    {
        // The inner block closes the file before it is synced and renamed.
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFilePermissions))
            throw FileSystemError(QStringLiteral("Cannot create file"), temporary,
                                  int(file.error()), file.errorString());
        const QByteArray bytes = QByteArray::fromStdString(writeJsonUtf8(payload()));
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw FileSystemError(QStringLiteral("Cannot write file"), temporary,
                                  int(file.error()), file.errorString());
    }
    // The content is synced before the rename, so the final name does not come to stand for a file
    // whose bytes have not reached the disk.
    syncFile(temporary);
    if (QFileInfo::exists(target))
        throw StateError(QStringLiteral("Başka bir geri yükleme işlem kaydı bulundu."));
    renameDurably(temporary, target);
}

void RestoreIntent::remove(const QString &databasePath)
{
    const QString path = filePath(databasePath);
    QFile file(path);
    if (!file.remove())
        throw FileSystemError(QStringLiteral("Deletion failed"), path, int(file.error()),
                              file.errorString());
    // A deletion changes the directory, not the file, so it is the directory that gets synced;
    // otherwise the intent could reappear after a power loss.
    syncDirectory(QFileInfo(path).absolutePath());
}

} // namespace orvel
