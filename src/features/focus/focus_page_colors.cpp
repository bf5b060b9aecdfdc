/*
 * Derives a raised ground colour from the palette's theme at each call, so it keeps no colour
 * between themes.
 */
#include "features/focus/focus_page_colors.h"

#include "ui/theme/orvel_theme.h"

namespace orvel {
namespace {

constexpr double kFocusRaisedSurfaceStep = 0.08;

} // namespace

QColor focusRaisedSurface(const QPalette &palette)
{
    const ThemeColors &colors = OrvelTheme::of(palette).colors();
    return mixColors(colors.surface, colors.text, kFocusRaisedSurfaceStep);
}

} // namespace orvel
