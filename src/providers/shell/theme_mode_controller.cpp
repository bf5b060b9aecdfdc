#include "providers/shell/theme_mode_controller.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString ThemeModeSetting::key() { return u"theme_mode"_s; }
ThemeMode ThemeModeSetting::decode(const std::optional<QString> &stored)
{
    return stored == u"light"_s ? ThemeMode::light : ThemeMode::dark;
}
QString ThemeModeSetting::encode(ThemeMode mode) { return mode == ThemeMode::light ? u"light"_s : u"dark"_s; }

} // namespace orvel
