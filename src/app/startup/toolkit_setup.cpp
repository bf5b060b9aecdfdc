#include "app/startup/toolkit_setup.h"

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
}

} // namespace orvel
