/*
 * Builds one shared preparation scheduler on first use and drives it from the Qt event loop.
 */
#include "editor/preparation/editor_frame_preparation.h"

#include <QElapsedTimer>
#include <QTimer>

namespace orvel {

EditorPreparationScheduler &editorFramePreparation()
{
    static EditorPreparationScheduler scheduler = [] {
        // The clock lambda copies the started timer, because this local ends with the initialiser.
        // Dividing nanoseconds by 1000 gives microseconds.
        QElapsedTimer stopwatch;
        stopwatch.start();
        return EditorPreparationScheduler(
            [](std::function<void()> frame) { QTimer::singleShot(0, std::move(frame)); },
            [stopwatch] { return stopwatch.nsecsElapsed() / 1000; });
    }();
    return scheduler;
}

} // namespace orvel
