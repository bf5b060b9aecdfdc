/*
 * Turns Qt's reachability into connectivity hints along two paths: current() reads it on request,
 * and the constructor's connection reads it at a change and tells the listener. Both go through
 * _read() and share _last, so a change that gives the same hint as before is not told again.
 */
#include "ui/platform/platform_sync_connectivity_monitor.h"

#include "core/errors/errors.h"

#include <QNetworkInformation>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

QNetworkInformation *networkInformation()
{
    // The instance is null until a backend is loaded; after a failed load the next call tries
    // again.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    return QNetworkInformation::instance();
}

QString resultOf(QNetworkInformation::Reachability reachability)
{
    return reachability == QNetworkInformation::Reachability::Disconnected ? u"none"_s : u"network"_s;
}

} // namespace

PlatformSyncConnectivityMonitor::PlatformSyncConnectivityMonitor()
{
    QNetworkInformation *information = networkInformation();
    if (!information)
        return;
    // With _context as receiver the connection ends along with this object, whose pointer the
    // lambda holds.
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, &_context, [this] {
        const std::optional<SyncConnectivityHint> hint = _read();
        if (!hint || hint == _last)
            return;
        // Kept even while no listener is set, so a later listen() is not told of this hint.
        _last = hint;
        if (_onHint)
            _onHint(*hint);
    });
}

PlatformSyncConnectivityMonitor::~PlatformSyncConnectivityMonitor() = default;

std::optional<SyncConnectivityHint> PlatformSyncConnectivityMonitor::_read() const
{
    QNetworkInformation *information = networkInformation();
    if (!information)
        return std::nullopt;
    return syncConnectivityHintFromResults({resultOf(information->reachability())});
}

UiFuture<SyncConnectivityHint> PlatformSyncConnectivityMonitor::current()
{
    const std::optional<SyncConnectivityHint> hint = _read();
    if (!hint)
        return UiFuture<SyncConnectivityHint>::failed(
            std::make_exception_ptr(StateError(u"Ağ bağlantısı bilgisi alınamadı."_s)));
    _last = hint;
    return UiFuture<SyncConnectivityHint>::ready(*hint);
}

// The platform's network information has no error on its change stream to pass on.
void PlatformSyncConnectivityMonitor::listen(HintListener onHint, ErrorListener)
{
    _onHint = std::move(onHint);
}

} // namespace orvel
