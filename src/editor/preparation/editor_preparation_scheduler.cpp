/*
 * Spreads jobs over frames, one step at a time and in turn. Scheduling queues a ticket and
 * requests a frame; the frame takes tickets from the front, and unfinished ones return to the
 * back. Limits on visits, steps, completions and time end a frame, and another is requested while
 * active tickets wait.
 */
#include "editor/preparation/editor_preparation_scheduler.h"

#include "core/errors/errors.h"

#include <algorithm>
#include <utility>

namespace orvel {

EditorPreparationTicket::EditorPreparationTicket(EditorPreparationScheduler *scheduler, EditorPreparationJob job)
    : _scheduler(scheduler), _job(std::move(job))
{
}

void EditorPreparationTicket::cancel()
{
    if (!_active)
        return;
    // Cleared before detaching, so an onCancel that cancels again returns at once.
    _active = false;
    _scheduler->detach(this);
}

EditorPreparationScheduler::EditorPreparationScheduler(FrameRequest requestFrame, Clock clock, FrameObserver onFrame)
    : _requestFrame(std::move(requestFrame)), _clock(std::move(clock)), _onFrame(std::move(onFrame))
{
}

EditorPreparationTicketHandle EditorPreparationScheduler::schedule(EditorPreparationJob job)
{
    EditorPreparationTicketHandle ticket(new EditorPreparationTicket(this, std::move(job)));
    _queue.push_back(ticket);
    scheduleFrame();
    return ticket;
}

void EditorPreparationScheduler::detach(EditorPreparationTicket *ticket)
{
    const auto waiting = std::find_if(_queue.begin(), _queue.end(),
                                      [ticket](const EditorPreparationTicketHandle &t) { return t.get() == ticket; });
    // A ticket being visited has already left the queue, so not finding it is normal and onCancel
    // still runs.
    if (waiting != _queue.end())
        _queue.erase(waiting);
    if (ticket->_job.onCancel)
        ticket->_job.onCancel();
}

void EditorPreparationScheduler::scheduleFrame()
{
    // Jobs added during a frame need no request here, as runFrame calls this again when it ends.
    if (_frameScheduled || _running)
        return;
    const bool anyActive = std::any_of(_queue.begin(), _queue.end(),
                                       [](const EditorPreparationTicketHandle &t) { return t->_active; });
    if (!anyActive)
        return;
    // Set before the request: if the callback ran at once, setting it afterwards would leave the
    // flag stuck and block later frames.
    _frameScheduled = true;
    _requestFrame([this] { runFrame(); });
}

void EditorPreparationScheduler::visit(const EditorPreparationTicketHandle &ticket, int &steps, int &completions)
{
    try {
        if (!ticket->_job.isCurrent()) {
            ticket->cancel();
            return;
        }
        const bool done = ticket->_job.step();
        ++steps;
        if (!ticket->_active)
            return; // the step cancelled its own job
        // The step itself may have outdated the job, and a stale result must not reach onComplete.
        if (!ticket->_job.isCurrent()) {
            ticket->cancel();
            return;
        }
        if (done) {
            // Cleared first, so an onComplete that throws leads to onError without an onCancel.
            ticket->_active = false;
            ++completions; // counts even when onComplete throws
            if (ticket->_job.onComplete)
                ticket->_job.onComplete();
        } else {
            _queue.push_back(ticket);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // An onCancel or onError that throws here ends the whole frame run.
        if (ticket->_active)
            ticket->cancel();
        // For a failing step this comes after onCancel, which the cancel above has triggered.
        if (ticket->_job.onError)
            ticket->_job.onError(error);
    }
}

void EditorPreparationScheduler::runFrame()
{
    _frameScheduled = false;
    if (_running)
        throw StateError(QStringLiteral("Reentrant preparation frame."));
    _running = true;
    const qint64 start = _clock();
    int steps = 0;
    int completions = 0;
    int visits = 0;
    std::exception_ptr escaped;
    try {
        while (!_queue.empty() && visits < maxVisitsPerFrame && steps < maxStepsPerFrame &&
               completions < maxCompletionsPerFrame) {
            // The budget counts only after one step, so even a slow clock reading lets work
            // advance in each frame that finds a current job.
            if (steps > 0 && _clock() - start >= frameBudgetMicroseconds)
                break;
            ++visits;
            const EditorPreparationTicketHandle ticket = _queue.front();
            _queue.pop_front();
            if (ticket->_active)
                visit(ticket, steps, completions);
        }
    } catch (...) {
        // Held back so that the running flag is reset, the observer is told and the next frame is
        // requested before the error leaves.
        escaped = std::current_exception();
    }
    _lastFrameMicroseconds = std::clamp<qint64>(_clock() - start, 0, qint64(1) << 62);
    _running = false;
    try {
        if (_onFrame)
            _onFrame(_lastFrameMicroseconds, steps);
    } catch (...) {
        // The first error wins; one from the observer is kept only if the jobs raised none.
        if (!escaped)
            escaped = std::current_exception();
    }
    // Must follow the reset of `_running`, or the request would be refused and the remaining jobs
    // would stall.
    scheduleFrame();
    if (escaped)
        std::rethrow_exception(escaped);
}

} // namespace orvel
