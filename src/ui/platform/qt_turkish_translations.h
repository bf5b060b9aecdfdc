#pragma once

class QTranslator;

namespace orvel {

// Qt's own texts (the file dialogs' labels and buttons, the standard buttons) in Turkish, from
// the "qtbase_tr" catalogue in Qt's translations folder, installed on the application. The
// translator, owned by the application, or null when the catalogue is not there.
QTranslator *installQtTurkishTranslations();

} // namespace orvel
