/*
 * Reduces the platform's results to one hint: "none" with "wifi" gives available, "none" alone
 * gives unavailable.
 */
#include "providers/sync/sync_connectivity.h"

#include <algorithm>

namespace orvel {

SyncConnectivityHint syncConnectivityHintFromResults(const QStringList &results)
{
    const bool any = std::ranges::any_of(results, [](const QString &result) { return result != QStringLiteral("none"); });
    return any ? SyncConnectivityHint::available : SyncConnectivityHint::unavailable;
}

} // namespace orvel
