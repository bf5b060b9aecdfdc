/*
 * Gathers build requests and after-frame callbacks into frames, each started by a posted event or,
 * when the window's repaint comes first, by the event filter. One flag marks a frame as waiting
 * and another as running, and together they keep a second frame from being queued or nested.
 */
#include "editor/view/editor_view_frames.h"

#include <QCoreApplication>
#include <QEvent>

namespace orvel {
namespace {

const QEvent::Type kFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

EditorViewFrames::EditorViewFrames(std::function<void()> build, QObject *parent)
    : QObject(parent), _build(std::move(build))
{
}

void EditorViewFrames::requestBuild()
{
    _buildRequested = true;
    _schedule();
}

void EditorViewFrames::addPostFrameCallback(std::function<void()> callback)
{
    _postFrameCallbacks.push_back(std::move(callback));
    _schedule();
}

void EditorViewFrames::_schedule()
{
    if (_framePending || _running)
        return;
    _framePending = true;
    // A posted event of normal priority runs before the low-priority repaint it causes.
    QCoreApplication::postEvent(this, new QEvent(kFrameEvent));
}

void EditorViewFrames::buildBeforeRepaintsOf(QWidget *window)
{
    if (_window == window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

bool EditorViewFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::UpdateRequest && _framePending && !_running)
        _runFrame();
    // The repaint still has to happen, so the event is passed on.
    return false;
}

bool EditorViewFrames::event(QEvent *event)
{
    if (event->type() != kFrameEvent)
        return QObject::event(event);
    // A repaint may have run this frame already; its posted event then finds nothing waiting and
    // is just consumed.
    if (_framePending)
        _runFrame();
    return true;
}

void EditorViewFrames::_runFrame()
{
    _framePending = false;
    _running = true;
    // Requests made while a frame runs post no event, so the destructor schedules them on the way
    // out, even when a callback throws.
    struct Finish {
        EditorViewFrames &frames;
        ~Finish()
        {
            frames._running = false;
            if (frames._buildRequested || !frames._postFrameCallbacks.empty())
                frames._schedule();
        }
    } finish{*this};
    if (_buildRequested) {
        // Cleared before the build, so a request made by the build itself survives for the next
        // frame.
        _buildRequested = false;
        _build();
    }
    // What the build asked for runs in this frame; what these callbacks ask for, in the next.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(_postFrameCallbacks);
    for (const std::function<void()> &callback : callbacks)
        callback();
}

} // namespace orvel
