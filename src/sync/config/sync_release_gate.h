#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel {

// Which sync capabilities a build releases. Released names travel in the capability header of
// every sync request and decide which tables the outbox synchronises; a type without a
// capability is always released. The default gate is this build's, which holds none back; a
// test can hold some back.
class SyncReleaseGate {
public:
    SyncReleaseGate();
    explicit SyncReleaseGate(QSet<QString> deferredCapabilities) : _deferred(std::move(deferredCapabilities)) {}

    // Every capability name, in header order.
    static const QStringList &capabilities();

    bool isCapabilityReleased(const std::optional<QString> &capability) const
    {
        return !capability || !_deferred.contains(*capability);
    }
    // The released names joined by "," without blanks.
    QString releasedCapabilityList() const;

private:
    QSet<QString> _deferred;
};

} // namespace orvel
