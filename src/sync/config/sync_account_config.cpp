/*
 * Decides whether sync may run and supplies the server root and the device's name. requireBaseUri
 * checks the switch first and then validates the address, so a disabled run fails before the
 * address is parsed.
 */
#include "sync/config/sync_account_config.h"

#include "core/platform/network_switch.h"
#include "core/utils/text.h"
#include "sync/config/sync_device_label.h"
#include "sync/failures/sync_exceptions.h"

using namespace Qt::StringLiterals;

namespace orvel {

const QString &SyncAccountConfig::serverAddress()
{
    static const QString address = u"https://sync.orvel.app"_s;
    return address;
}

bool SyncAccountConfig::resolveRuntimeEnabled(const QHash<QString, QString> &environment)
{
    // Only "1" turns the network off: " 1 " does too after trimming, while "0", "true" or an unset
    // variable leave it on.
    return trimEcma(environment.value(u"ORVEL_DISABLE_NETWORK"_s)) != u"1"_s;
}

bool SyncAccountConfig::enabled() { return !isNetworkDisabled(); }

QUrl SyncAccountConfig::requireBaseUri()
{
    if (!enabled())
        throw SyncAccountConfigurationException(u"Deneysel Orvel Sync bu derlemede kapalı."_s);
    return validateBaseUri();
}

QUrl SyncAccountConfig::validateBaseUri(const QString &configured)
{
    const QUrl uri(configured.trimmed(), QUrl::StrictMode);
    if (!uri.isValid() || uri.scheme().isEmpty() || uri.host().isEmpty())
        throw SyncAccountConfigurationException(u"Orvel Sync sunucu adresi geçersiz."_s);
    if (uri.scheme() != u"https"_s)
        throw SyncAccountConfigurationException(
            u"Orvel Sync adresi HTTPS olmalı. HTTP yalnızca özel yerel test derlemesinde kullanılabilir."_s);
    const QString path = uri.path(QUrl::FullyEncoded);
    if (!uri.userInfo().isEmpty() || uri.hasQuery() || uri.hasFragment() || !(path.isEmpty() || path == u"/"_s))
        throw SyncAccountConfigurationException(u"Orvel Sync adresi yalnızca güvenli sunucu kökünü içermeli."_s);
    return uri;
}

QString SyncAccountConfig::resolveDeviceName(const QString &deviceId)
{
    // get waits for the label, and on the first request works it out on the calling thread.
    return SyncDeviceLabel::resolve(u"Orvel Windows"_s, deviceId).get();
}

} // namespace orvel
