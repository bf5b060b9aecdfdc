#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvel {

// Where updates come from and whose they must be.
struct UpdateConfig {
    QUrl manifestUri;
    // The only host installers are downloaded from.
    QString installerHost;
    // The publisher's public key (PEM) every installer's detached signature must verify
    // against; empty in a build that installs no update.
    QByteArray publisherKeyPem;

    // This build's values; throws the state error "ORVEL_UPDATE_MANIFEST_URL geçersiz." when the
    // manifest address breaks the address rules.
    static UpdateConfig builtIn();
    // `manifest` checked by the address rules; the installer host is the manifest's host.
    static UpdateConfig forManifest(const QString &manifest, const QByteArray &publisherKeyPem);
    bool canInstall() const { return !publisherKeyPem.isEmpty(); }
};

// https (in any case), a host, and no user information, query or fragment.
bool isSafeUpdateAddress(const QUrl &url);

} // namespace orvel
