#include "ui/theme/application_theme.h"

#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"
#include "ui/theme/application_restyle.h"

#include <QApplication>

namespace orvel {
namespace {

constexpr int kFadeMilliseconds = 200;

const OrvelTheme &themeFor(ThemeMode mode) { return mode == ThemeMode::light ? OrvelTheme::light() : OrvelTheme::dark(); }

} // namespace

ApplicationTheme::ApplicationTheme(const ProviderContainer &container)
    : _container(container), _theme(&themeFor(container.read(themeModeProvider))), _fade(kFadeMilliseconds),
      _previousPalette(QApplication::palette()), _previousStyleSheet(qApp->styleSheet())
{
    restyleApplication(_theme->palette(), _theme->styleSheet());
    _subscription = container.listen(themeModeProvider, [this](ThemeMode mode) { _show(mode); });
}

ApplicationTheme::~ApplicationTheme() { restyleApplication(_previousPalette, _previousStyleSheet); }

void ApplicationTheme::_show(ThemeMode mode)
{
    const OrvelTheme &next = themeFor(mode);
    if (&next == _theme)
        return;
    _theme = &next;
    // The stored choice, read once the first window is up, is the program's look from the start:
    // fading to it would show the default theme first at every start.
    if (!_container.controller(themeModeProvider)->chosen()) {
        restyleApplication(next.palette(), next.styleSheet());
        return;
    }
    _fade.capture();
    restyleApplication(next.palette(), next.styleSheet());
    _fade.start();
}

} // namespace orvel
