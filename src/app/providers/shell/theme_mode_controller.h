#pragma once

#include "core/utils/state_controller.h"

#include <QObject>

namespace orvel {

class AppDatabase;

// The window's theme; the system's own mode is never followed.
enum class ThemeMode { light, dark };

// The stored theme choice ("theme_mode" in app_settings): dark until the stored row has been
// read at the next turn of the event loop, then light only for exactly "light". A choice made
// before the read finishes wins. Used on the thread that created it.
class ThemeModeController : public StateController<ThemeMode> {
public:
    explicit ThemeModeController(AppDatabase &database);

    // Shows the new mode at once, then stores it; throws when the write fails, keeping the
    // new mode shown.
    void setMode(ThemeMode mode);

private:
    void _load();

    AppDatabase &_database;
    int _revision = 0;
    QObject _context; // the pending read goes with the controller
};

} // namespace orvel
