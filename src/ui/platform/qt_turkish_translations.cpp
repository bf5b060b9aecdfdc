/*
 * Loads Qt's Turkish texts and installs them on the application, which must already exist.
 */
#include "ui/platform/qt_turkish_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace orvel {

QTranslator *installQtTurkishTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        // Reached when loading or installing failed; otherwise the unused translator would live as
        // long as the application.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace orvel
