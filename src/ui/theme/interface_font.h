#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

// The family every window of the application writes with, so Turkish letters look the
// same on every machine.
QString interfaceFontFamily();

// The Noto Sans faces (regular, bold, italic, bold italic) of Debian's fonts-noto-core,
// searched for in the system font folders.
struct InterfaceFontLoad {
    QStringList loaded;  // the files registered
    QStringList missing; // the face files not found or not readable as fonts
};

// Registers the faces with the font database and makes the family the application font;
// with no face found the application font stays as it was.
InterfaceFontLoad loadInterfaceFont();

} // namespace orvel
