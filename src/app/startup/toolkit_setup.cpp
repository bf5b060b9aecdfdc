#include "app/startup/toolkit_setup.h"

#include "ui/platform/qt_turkish_translations.h"
#include "ui/theme/interface_font.h"
#include "ui/theme/orvel_style.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace orvel {

void prepareToolkit()
{
    useOrvelStyle();
    const InterfaceFontLoad font = loadInterfaceFont();
    if (!font.missing.isEmpty())
        qWarning("Orvel interface font faces not found (install fonts-noto-core): %s",
                 qPrintable(font.missing.join(u", "_s)));
    if (!installQtTurkishTranslations())
        qWarning("Qt's Turkish texts not found (install qt6-translations-l10n); its dialogs speak English.");
}

} // namespace orvel
