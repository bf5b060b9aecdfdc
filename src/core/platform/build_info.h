#pragma once

#include <QByteArray>
#include <QString>

namespace orvel {

// The version text of this build, as the program reports it: "v<version>+<build number>",
// both set in the top CMakeLists.txt.
QString buildVersionText();
// The same without its leading "v": "0.4.0+26".
QString buildVersionNumber();

// The addresses and the key fixed when the program is built (the top CMakeLists.txt).
QString builtInTelemetryEndpoint();
QString builtInUpdateManifestUrl();
// The update publisher's public key (PEM); empty in a build that installs no update.
QByteArray builtInUpdatePublicKey();

} // namespace orvel
