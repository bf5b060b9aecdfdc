#pragma once

#include "data/planner_test_database.h"

#include <QString>
#include <optional>

namespace orvel::testing {

// Rows of app_settings as a test lays them out and reads them back, on the writer connection.
inline void storeAppSetting(PlannerTestDatabase &db, const QString &key, const QString &value)
{
    db.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"), {key, value});
}

// None when there is no row.
inline std::optional<QString> storedAppSetting(PlannerTestDatabase &db, const QString &key)
{
    const auto rows = db.query(QStringLiteral("SELECT value FROM app_settings WHERE key = ?"), {key});
    return rows.empty() ? std::nullopt : rows.front().optionalText(QStringLiteral("value"));
}

// Every write of app_settings fails, as on a full disk.
inline void refuseAppSettingWrites(PlannerTestDatabase &db)
{
    db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse_settings BEFORE INSERT ON app_settings "
                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
}

// Every read of app_settings fails: the table is no longer there under its name.
inline void refuseAppSettingReads(PlannerTestDatabase &db)
{
    db.execute(QStringLiteral("ALTER TABLE app_settings RENAME TO app_settings_away"));
}

} // namespace orvel::testing
