#pragma once

#include "providers/sync/sync_connectivity.h"

#include <QObject>
#include <optional>

namespace orvel {

// Connectivity from the platform's network information: any reachability other than
// "disconnected" counts as available. Without a backend the current check fails and the
// scheduler assumes it is online. UI thread only.
class PlatformSyncConnectivityMonitor final : public SyncConnectivityMonitor {
public:
    PlatformSyncConnectivityMonitor();
    ~PlatformSyncConnectivityMonitor() override;

    UiFuture<SyncConnectivityHint> current() override;
    void listen(HintListener onHint, ErrorListener onError) override;

private:
    std::optional<SyncConnectivityHint> _read() const;

    QObject _context;
    HintListener _onHint;
    std::optional<SyncConnectivityHint> _last;
};

} // namespace orvel
