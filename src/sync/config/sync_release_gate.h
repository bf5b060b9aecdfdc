#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvel {

// Which sync capabilities this build releases. Released names travel in the capability header
// of every sync request and decide which tables the outbox synchronises.
class SyncReleaseGate {
public:
    // Every capability name, in header order.
    static const QStringList &capabilities();
    // No name is not released; a name is released unless this build holds it back (none is).
    static bool isCapabilityReleased(const std::optional<QString> &capability);
    // The released names joined by "," without blanks.
    static QString releasedCapabilityList();
};

} // namespace orvel
