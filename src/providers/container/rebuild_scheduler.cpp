/*
 * Turns repeated schedule() calls into one zero-delay timer call, guarded by a flag that cancel()
 * clears.
 */
#include "providers/container/rebuild_scheduler.h"

#include <QTimer>

namespace orvel {

void RebuildScheduler::schedule()
{
    if (_pending)
        return;
    _pending = true;
    QTimer::singleShot(0, &_context, [this] {
        if (!_pending)
            return;
        // Cleared first, so a schedule() made during the rebuild queues another.
        _pending = false;
        _rebuild();
    });
}

} // namespace orvel
