#pragma once

#include <QString>
#include <optional>

namespace orvel {

class AppDatabase;
class SqlConnection;

// One row of `app_settings`: the stored value of `key`, none when there is no row (or the
// value is NULL).
std::optional<QString> readAppSetting(AppDatabase &database, const QString &key);
// Stores `value` under `key`, replacing what was there.
void writeAppSetting(AppDatabase &database, const QString &key, const QString &value);

// The same on a connection the caller holds, for a read-modify-write inside one
// AppDatabase::exclusive section.
std::optional<QString> readAppSetting(SqlConnection &db, const QString &key);
void writeAppSetting(SqlConnection &db, const QString &key, const QString &value);

} // namespace orvel
