#pragma once

#include "core/utils/enum_table.h"
#include "providers/shell/stored_setting_controller.h"

namespace orvel {

// The window's theme; the system's own mode is never followed.
enum class ThemeMode { light, dark };

template <>
struct EnumTable<ThemeMode> {
    static constexpr EnumEntry<ThemeMode> entries[] = {
        {ThemeMode::light, u"light"},
        {ThemeMode::dark, u"dark"},
    };
};

struct ThemeModeSetting {
    static QString key();
    static ThemeMode decode(const std::optional<QString> &stored);
    static QString encode(ThemeMode mode);
};

// The stored theme choice ("theme_mode"): dark until the row has been read, then light only
// for exactly "light".
class ThemeModeController : public StoredSettingController<ThemeMode, ThemeModeSetting> {
public:
    explicit ThemeModeController(AppDatabase &database) : StoredSettingController(database, ThemeMode::dark) {}

    void setMode(ThemeMode mode) { store(mode); }
};

} // namespace orvel
