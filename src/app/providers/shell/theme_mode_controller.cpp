/*
 * Keeps the shown theme and its stored row in step: the constructor queues the read for a later
 * turn of the event loop, and setMode shows a choice before writing it.
 */
#include "app/providers/shell/theme_mode_controller.h"

#include "data/settings/app_settings.h"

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
        stored = readAppSetting(_database, kThemeModeKey);
    } catch (const std::exception &) {
        return; // an unreadable choice keeps the dark theme rather than ending the event loop
    }
    // A nonzero revision means setMode ran before this read, so the stored value must not replace
    // that choice.
    if (isDisposed() || _revision != 0)
        return;
    setState(stored == kLight ? ThemeMode::light : ThemeMode::dark);
}

void ThemeModeController::setMode(ThemeMode mode)
{
    ++_revision;
    setState(mode);
    writeAppSetting(_database, kThemeModeKey, mode == ThemeMode::light ? kLight : u"dark"_s);
}

} // namespace orvel
