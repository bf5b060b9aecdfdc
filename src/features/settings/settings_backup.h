#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvel {

class AppDatabase;

// The largest backup the settings page hands to the save dialog, which gets it in memory.
inline constexpr qint64 kBackupTransferLimit = 268'435'456;

// Throws the state error "Yedek dosyası güvenli aktarım sınırını aşıyor." when the file at
// `path` is larger than the limit (a file of exactly the limit passes).
void checkBackupTransferSize(const QString &path);

// A verified consistent copy of the database named `fileName`, made in a new directory under
// the system's temporary directory named "orvel-backup-…", read back whole. The directory is
// removed before this returns, whatever happened. Runs off the UI thread.
QByteArray readConsistentBackup(AppDatabase &database, const QString &fileName);

} // namespace orvel
