/*
 * Reads and writes single key-value rows of `app_settings`. The AppDatabase overloads open a read
 * or exclusive section and pass its connection to the SqlConnection overloads, which run the SQL.
 */
#include "data/settings/app_settings.h"

#include "core/database/handle/app_database.h"

using namespace Qt::StringLiterals;

namespace orvel {

std::optional<QString> readAppSetting(AppDatabase &database, const QString &key)
{
    return database.read([&](SqlConnection &db) { return readAppSetting(db, key); });
}

void writeAppSetting(AppDatabase &database, const QString &key, const QString &value)
{
    database.exclusive([&](SqlConnection &db) { writeAppSetting(db, key, value); });
}

std::optional<QString> readAppSetting(SqlConnection &db, const QString &key)
{
    const auto rows = db.query(u"SELECT value FROM app_settings WHERE key = ? LIMIT 1"_s, {key});
    return rows.empty() ? std::nullopt : rows.front().optionalText(u"value"_s);
}

void writeAppSetting(SqlConnection &db, const QString &key, const QString &value)
{
    // REPLACE relies on `key` being unique; without such a constraint a second write would add
    // another row.
    db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s, {key, value});
}

} // namespace orvel
