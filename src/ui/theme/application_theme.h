#pragma once

#include "providers/container/provider_subscription.h"
#include "providers/shell/theme_mode_controller.h"
#include "ui/theme/orvel_theme.h"

#include <QPalette>
#include <QString>
#include <QVariantAnimation>

namespace orvel {

class ProviderContainer;

// Keeps the application's palette and style sheet on the theme that themeModeProvider names,
// for every window and dialog. The first theme is applied at once; a later change fades the
// palette over 200 ms and then sets the new style sheet. The palette and style sheet that were
// in place come back when the binding goes. Used on the UI thread.
class ApplicationTheme {
public:
    explicit ApplicationTheme(const ProviderContainer &container);
    ~ApplicationTheme();
    ApplicationTheme(const ApplicationTheme &) = delete;
    ApplicationTheme &operator=(const ApplicationTheme &) = delete;

    // The theme in place, or the one a running fade ends on.
    const OrvelTheme &theme() const { return *_theme; }

private:
    void _show(ThemeMode mode);
    void _finish();

    const OrvelTheme *_theme;
    QPalette _fadeFrom;
    QVariantAnimation _fade;
    QPalette _previousPalette;
    QString _previousStyleSheet;
    ProviderSubscription _subscription;
};

} // namespace orvel
