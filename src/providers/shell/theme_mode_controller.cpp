/*
 * Maps the theme to its settings row and back; a missing or unknown code decodes to dark.
 */
#include "providers/shell/theme_mode_controller.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString ThemeModeSetting::key() { return u"theme_mode"_s; }
ThemeMode ThemeModeSetting::decode(const std::optional<QString> &stored)
{
    return fromCode<ThemeMode>(stored).value_or(ThemeMode::dark);
}
QString ThemeModeSetting::encode(ThemeMode mode) { return toCode(mode); }

} // namespace orvel
