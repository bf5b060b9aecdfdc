#include "ui/theme/application_theme.h"

#include "providers/container/provider_container.h"
#include "providers/shell/preference_providers.h"

#include <QApplication>

namespace orvel {
namespace {

constexpr int kFadeMilliseconds = 200;

const OrvelTheme &themeFor(ThemeMode mode) { return mode == ThemeMode::light ? OrvelTheme::light() : OrvelTheme::dark(); }

} // namespace

ApplicationTheme::ApplicationTheme(const ProviderContainer &container)
    : _theme(&themeFor(container.read(themeModeProvider))),
      _previousPalette(QApplication::palette()),
      _previousStyleSheet(qApp->styleSheet())
{
    _fade.setDuration(kFadeMilliseconds);
    _fade.setStartValue(0.0);
    _fade.setEndValue(1.0);
    QObject::connect(&_fade, &QVariantAnimation::valueChanged, [this](const QVariant &value) {
        QApplication::setPalette(mixPalettes(_fadeFrom, _theme->palette(), value.toDouble()));
    });
    QObject::connect(&_fade, &QVariantAnimation::finished, [this] { _finish(); });
    _finish();
    _subscription = container.listen(themeModeProvider, [this](ThemeMode mode) { _show(mode); });
}

ApplicationTheme::~ApplicationTheme()
{
    _fade.stop();
    qApp->setStyleSheet(_previousStyleSheet);
    QApplication::setPalette(_previousPalette);
}

void ApplicationTheme::_show(ThemeMode mode)
{
    const OrvelTheme &next = themeFor(mode);
    if (&next == _theme)
        return;
    // A fade that is still running starts the next one from where it got to.
    _fadeFrom = QApplication::palette();
    _theme = &next;
    _fade.stop();
    _fade.start();
}

void ApplicationTheme::_finish()
{
    QApplication::setPalette(_theme->palette());
    qApp->setStyleSheet(_theme->styleSheet());
}

} // namespace orvel
