#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace orvel {

// Whether sync exists in this run, and where its server is.
class SyncAccountConfig {
public:
    // The HTTPS root of the sync server, fixed in the build; nothing overrides it.
    static const QString &serverAddress();

    // False when ORVEL_DISABLE_NETWORK, trimmed, is "1".
    static bool resolveRuntimeEnabled(const QHash<QString, QString> &environment);
    // resolveRuntimeEnabled of the process environment.
    static bool enabled();

    // The validated server root; throws SyncAccountConfigurationException when sync is off or
    // the build's address is not a bare HTTPS root.
    static QUrl requireBaseUri();
    static QUrl validateBaseUri(const QString &configured = serverAddress());

    // The label this device registers under.
    static QString resolveDeviceName(const QString &deviceId);
};

} // namespace orvel
