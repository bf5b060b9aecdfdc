#include "app/startup/toolkit_setup.h"

#include "editor/layout/editor_document_fonts.h"
#include "ui/platform/qt_turkish_translations.h"
#include "ui/theme/interface_font.h"
#include "ui/theme/orvel_style.h"

#include <QApplication>
#include <exception>

using namespace Qt::StringLiterals;

namespace orvel {

void prepareToolkit()
{
    useOrvelStyle();
    const InterfaceFontLoad font = loadInterfaceFont();
    if (!font.missing.isEmpty())
        qWarning("Orvel interface font faces not found (install fonts-noto-core): %s",
                 qPrintable(font.missing.join(u", "_s)));
    // The editors write in the document family, made of the same faces: unregistered, it names
    // no face, and its text would take the first face of its fallbacks, the colour emoji one,
    // for every character that face has (spaces, digits) and its line heights for every line.
    try {
        ensureEditorDocumentFontsLoaded();
    } catch (const std::exception &) {
        // The missing faces are named above; the PDF export tells the user when it needs them.
    }
    if (!installQtTurkishTranslations())
        qWarning("Qt's Turkish texts not found (install qt6-translations-l10n); its dialogs speak English.");
}

} // namespace orvel
