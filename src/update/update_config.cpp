/*
 * Builds the update settings from a manifest address and a publisher key, either given or built
 * in, and refuses an unsuitable address by throwing.
 */
#include "update/update_config.h"

#include "core/errors/errors.h"
#include "core/platform/build_info.h"

using namespace Qt::StringLiterals;

namespace orvel {

bool isSafeUpdateAddress(const QUrl &url)
{
    // Even a harmless ending such as "?v=2" makes an address unacceptable.
    return url.isValid() && url.scheme().toLower() == u"https"_s && !url.host().isEmpty() && url.userInfo().isEmpty()
           && !url.hasQuery() && !url.hasFragment();
}

UpdateConfig UpdateConfig::forManifest(const QString &manifest, const QByteArray &publisherKeyPem)
{
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(manifest.trimmed(), QUrl::StrictMode);
    if (!isSafeUpdateAddress(url))
        throw StateError(u"ORVEL_UPDATE_MANIFEST_URL geçersiz."_s);
    // The installer host is taken from the manifest's address, so the two always match.
    return {.manifestUri = url, .installerHost = url.host(), .publisherKeyPem = publisherKeyPem};
}

UpdateConfig UpdateConfig::builtIn() { return forManifest(builtInUpdateManifestUrl(), builtInUpdatePublicKey()); }

} // namespace orvel
