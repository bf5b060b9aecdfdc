#include "app/providers/shell/theme_mode_controller.h"

#include "core/database/handle/app_database.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kThemeModeKey = u"theme_mode"_s;
const QString kLight = u"light"_s;

} // namespace

ThemeModeController::ThemeModeController(AppDatabase &database) : StateController(ThemeMode::dark), _database(database)
{
    QMetaObject::invokeMethod(&_context, [this] { _load(); }, Qt::QueuedConnection);
}

void ThemeModeController::_load()
{
    std::optional<QString> stored;
    try {
        stored = _database.exclusive([](SqlConnection &db) -> std::optional<QString> {
            const auto rows = db.query(u"SELECT value FROM app_settings WHERE key = ? LIMIT 1"_s, {kThemeModeKey});
            return rows.empty() ? std::nullopt : rows.front().optionalText(u"value"_s);
        });
    } catch (const std::exception &) {
        return; // an unreadable choice keeps the dark theme rather than ending the event loop
    }
    if (isDisposed() || _revision != 0)
        return;
    setState(stored == kLight ? ThemeMode::light : ThemeMode::dark);
}

void ThemeModeController::setMode(ThemeMode mode)
{
    ++_revision;
    setState(mode);
    _database.exclusive([&](SqlConnection &db) {
        db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s,
                   {kThemeModeKey, mode == ThemeMode::light ? kLight : u"dark"_s});
    });
}

} // namespace orvel
