#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// The record of a restore in progress, kept in the file D + ".restore-intent.json"
// beside the database D from before the first live file is touched until the outcome
// is verified. It names the verified safety copy that start-up recovery puts back.
//
// Besides the process id, the owner is identified by a random token of its process:
// after a crash the id may be reused by an unrelated process, the token is not.
class RestoreIntent {
public:
    static constexpr qint64 maxFileSize = 2048;

    // Throws ArgumentError when a value breaks its pattern (see isValid).
    RestoreIntent(QString databasePath, QString backup, QString sha256, QString nonce,
                  qint64 ownerPid, QString ownerToken);

    // The intent written for `databasePath`, or none when there is no intent file.
    // Throws StateError "Geri yükleme işlem kaydı doğrulanamadı." for a file that is
    // too large or of the wrong shape, FormatError for text that is not JSON.
    static std::optional<RestoreIntent> read(const QString &databasePath);

    // Writes the intent file durably through a temporary file created exclusively.
    // Throws when the intent file appeared meanwhile; the temporary file then stays.
    void write() const;
    // Deletes the intent file of `databasePath` and syncs its directory.
    static void remove(const QString &databasePath);

    static QString filePath(const QString &databasePath);
    // The random token of this process, the same for its whole life.
    static const QString &processToken();
    // The intent of a restore by this very process (id and token both match).
    bool isOwnedByThisProcess() const;

    const QString &databasePath() const { return _databasePath; }
    const QString &backup() const { return _backup; }
    const QString &sha256() const { return _sha256; }
    const QString &nonce() const { return _nonce; }
    qint64 ownerPid() const { return _ownerPid; }
    // Empty for a file written without a token.
    const QString &ownerToken() const { return _ownerToken; }

    // The directory of the database joined with "backups" and the backup's name.
    QString backupPath() const;
    Json payload() const;
    // Same backup, digest, nonce, owner id and token; the database path is not compared.
    bool sameOperation(const RestoreIntent &other) const;

private:
    QString _databasePath;
    QString _backup;
    QString _sha256;
    QString _nonce;
    qint64 _ownerPid;
    QString _ownerToken;
};

} // namespace orvel
