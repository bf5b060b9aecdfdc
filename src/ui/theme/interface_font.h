#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

// The family every window of the application writes with, so Turkish letters look the
// same on every machine.
QString interfaceFontFamily();

// The Noto Sans faces (regular, bold, italic, bold italic) of Debian's fonts-noto-core and
// the colour emoji face of fonts-noto-color-emoji, searched for in the system font folders.
struct InterfaceFontLoad {
    QStringList loaded;  // the files registered
    QStringList missing; // the face files not found or not readable as fonts
};

// Registers the faces with the font database and makes the family the application font,
// falling back to the emoji face for the characters Noto Sans lacks (emoji in titles would
// otherwise draw as boxes); with no Noto Sans face found the application font stays as it was.
InterfaceFontLoad loadInterfaceFont();

} // namespace orvel
