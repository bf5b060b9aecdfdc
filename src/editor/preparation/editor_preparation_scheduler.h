#pragma once

#include <QtGlobal>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

namespace orvel {

// One job of the scheduler: five callbacks. `step` does one small unit and answers
// whether the job has finished; `isCurrent` answers whether its result is still
// wanted (the job captures what it was started for and compares it here).
struct EditorPreparationJob {
    std::function<bool()> isCurrent;
    std::function<bool()> step;
    std::function<void()> onComplete;
    std::function<void()> onCancel;
    std::function<void(std::exception_ptr)> onError;
};

class EditorPreparationScheduler;

// The handle of one scheduled job; active from scheduling until it completes, is
// cancelled or fails.
class EditorPreparationTicket {
public:
    bool active() const { return _active; }
    // Removes a waiting job from the queue and runs its onCancel; only the first call
    // has an effect.
    void cancel();

private:
    friend class EditorPreparationScheduler;
    EditorPreparationTicket(EditorPreparationScheduler *scheduler, EditorPreparationJob job);

    EditorPreparationScheduler *_scheduler;
    EditorPreparationJob _job;
    bool _active = true;
};

using EditorPreparationTicketHandle = std::shared_ptr<EditorPreparationTicket>;

// Runs the steps of long preparations a few at a time, one frame run per frame: at
// most 96 steps, one completed job and 192 queue visits per frame, and no new step
// once 3,000 µs have passed since the frame run began (the first step always runs).
// Jobs take turns. UI thread only; a ticket must not outlive its scheduler.
class EditorPreparationScheduler {
public:
    static constexpr qint64 frameBudgetMicroseconds = 3000;
    static constexpr int maxStepsPerFrame = 96;
    static constexpr int maxCompletionsPerFrame = 1;
    static constexpr int maxVisitsPerFrame = 2 * maxStepsPerFrame;

    using FrameRequest = std::function<void(std::function<void()>)>;
    using Clock = std::function<qint64()>;
    using FrameObserver = std::function<void(qint64 elapsedMicroseconds, int steps)>;

    // `requestFrame` runs the given function in the next frame; `clock` is monotonic
    // time in microseconds; `onFrame` hears of every finished frame run.
    EditorPreparationScheduler(FrameRequest requestFrame, Clock clock, FrameObserver onFrame = {});
    EditorPreparationScheduler(const EditorPreparationScheduler &) = delete;
    EditorPreparationScheduler &operator=(const EditorPreparationScheduler &) = delete;

    EditorPreparationTicketHandle schedule(EditorPreparationJob job);
    qint64 lastFrameMicroseconds() const { return _lastFrameMicroseconds; }

private:
    friend class EditorPreparationTicket;
    void detach(EditorPreparationTicket *ticket);
    void scheduleFrame();
    void runFrame();
    // One visit of the frame loop; an error of the job's own callbacks ends the job.
    void visit(const EditorPreparationTicketHandle &ticket, int &steps, int &completions);

    FrameRequest _requestFrame;
    Clock _clock;
    FrameObserver _onFrame;
    std::deque<EditorPreparationTicketHandle> _queue;
    bool _frameScheduled = false;
    bool _running = false;
    qint64 _lastFrameMicroseconds = 0;
};

} // namespace orvel
