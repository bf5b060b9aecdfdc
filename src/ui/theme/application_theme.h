#pragma once

#include "providers/container/provider_subscription.h"
#include "providers/shell/theme_mode_controller.h"
#include "ui/theme/orvel_theme.h"
#include "ui/theme/theme_cross_fade.h"

#include <QPalette>
#include <QString>

namespace orvel {

class ProviderContainer;

// Keeps the application's palette and style sheet on the theme that themeModeProvider names,
// for every window and dialog. The first theme and the stored choice read after it are applied
// at once; a theme chosen later is put in place at once and the shown windows fade over to it in
// 200 ms. The palette and style sheet that were in place come back when the binding goes. Used
// on the UI thread.
class ApplicationTheme {
public:
    explicit ApplicationTheme(const ProviderContainer &container);
    ~ApplicationTheme();
    ApplicationTheme(const ApplicationTheme &) = delete;
    ApplicationTheme &operator=(const ApplicationTheme &) = delete;

    const OrvelTheme &theme() const { return *_theme; }

private:
    void _show(ThemeMode mode);

    const ProviderContainer &_container;
    const OrvelTheme *_theme;
    ThemeCrossFade _fade;
    QPalette _previousPalette;
    QString _previousStyleSheet;
    ProviderSubscription _subscription;
};

} // namespace orvel
