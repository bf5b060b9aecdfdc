/*
 * Turns the texts fixed by the build's macros into Qt values; the version number is cut from the
 * version text, so the two cannot differ.
 */
#include "core/platform/build_info.h"

namespace orvel {

QString buildVersionText()
{
    return QStringLiteral(ORVEL_VERSION_TEXT);
}

QString buildVersionNumber()
{
    const QString version = buildVersionText();
    return version.startsWith(u'v') ? version.mid(1) : version;
}

QString builtInTelemetryEndpoint() { return QStringLiteral(ORVEL_TELEMETRY_ENDPOINT); }

QString builtInUpdateManifestUrl() { return QStringLiteral(ORVEL_UPDATE_MANIFEST_URL); }

QByteArray builtInUpdatePublicKey() { return QByteArray(ORVEL_UPDATE_PUBLIC_KEY); }

} // namespace orvel
