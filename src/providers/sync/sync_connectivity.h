#pragma once

#include "services/editor_transition/ui_future.h"

#include <QStringList>
#include <functional>

namespace orvel {

enum class SyncConnectivityHint { available, unavailable };

// Available when any of the platform's results is other than "none"; an empty list is not.
SyncConnectivityHint syncConnectivityHintFromResults(const QStringList &results);

// A source of connectivity: the current hint, and each change (equal hints in a row are not
// repeated). UI thread only.
class SyncConnectivityMonitor {
public:
    using HintListener = std::function<void(SyncConnectivityHint)>;
    using ErrorListener = std::function<void()>;

    virtual ~SyncConnectivityMonitor() = default;
    virtual UiFuture<SyncConnectivityHint> current() = 0;
    // One listener pair at a time; empty functions stop the notifications.
    virtual void listen(HintListener onHint, ErrorListener onError) = 0;
};

} // namespace orvel
