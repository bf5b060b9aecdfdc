/*
 * Delays session work through Qt's event loop, so the calling thread needs one running.
 */
#include "editor/session/editor_session_delay.h"

#include <QTimer>

namespace orvel {

void editorEventLoopDelay(std::chrono::milliseconds duration, std::function<void()> action)
{
    QTimer::singleShot(duration, std::move(action));
}

} // namespace orvel
