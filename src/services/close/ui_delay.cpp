/*
 * Schedules the action on a single-shot Qt timer, which fires once from the calling thread's event
 * loop.
 */
#include "services/close/ui_delay.h"

#include <QTimer>

namespace orvel {

void eventLoopDelay(std::chrono::milliseconds duration, std::function<void()> action)
{
    QTimer::singleShot(duration, std::move(action));
}

} // namespace orvel
