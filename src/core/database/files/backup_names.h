#pragma once

#include <QString>

namespace orvel {

// The suggested name of a user backup, from the local time now:
// "orvel-backup-YYYY-MM-DD_hh-mm-ss-mmm.sqlite".
QString orvelBackupFileName();

// Where a safety copy of `databasePath` labelled `label` goes: in "backups" beside
// the database (created when missing), "orvel-<label>-YYYYMMDD-hhmmss-uuuuuu.sqlite"
// from the UTC time now, uuuuuu being the microsecond within the millisecond. When
// that name is taken, "-2", "-3", ... is added before ".sqlite": an earlier safety
// copy is never replaced.
QString persistentSafetyBackupPath(const QString &databasePath, const QString &label);

// Whether the SQLite version text allows "VACUUM INTO" (3.27.0 or newer).
bool supportsVacuumInto(const QString &versionText);

// Microseconds since the Unix epoch, as decimal digits; names transient files.
QString fileStamp();

} // namespace orvel
