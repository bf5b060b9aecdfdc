#pragma once

#include <QSet>
#include <QString>
#include <optional>

namespace orvel {

// Which sync capabilities this build may push and claim. A type without a capability is
// always released; a named one unless the gate defers it. This build defers none.
class SyncReleaseGate {
public:
    SyncReleaseGate() = default;
    explicit SyncReleaseGate(QSet<QString> deferredCapabilities) : _deferred(std::move(deferredCapabilities)) {}

    bool isCapabilityReleased(const std::optional<QString> &capability) const
    {
        return !capability || !_deferred.contains(*capability);
    }

private:
    QSet<QString> _deferred;
};

} // namespace orvel
