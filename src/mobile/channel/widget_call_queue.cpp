/*
 * Collects calls in a deque and answers them from one pass posted to the event loop. _serving is
 * true from the posting until the deque is empty, so a call that arrives meanwhile is only
 * appended and the running pass picks it up.
 */
#include "mobile/channel/widget_call_queue.h"

#include "core/errors/cleanup_failure.h"
#include "core/errors/errors.h"

#include <QMetaObject>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {

WidgetCallQueue::WidgetCallQueue(Serve serve, EndCall endCall)
    : _serve(std::move(serve)), _endCall(std::move(endCall))
{
}

void WidgetCallQueue::enqueue(const MethodCall &call)
{
    _waiting.push_back(call);
    if (_serving)
        return;
    _serving = true;
    QMetaObject::invokeMethod(&_context, [this] { _serveWaiting(); }, Qt::QueuedConnection);
}

void WidgetCallQueue::_serveWaiting()
{
    while (!_waiting.empty()) {
        // Taken out before serving, so that "another waits" counts only later calls and an enqueue
        // during serving cannot disturb this one.
        const MethodCall next = std::move(_waiting.front());
        _waiting.pop_front();
        MethodResult result;
        try {
            runWithCleanup([&] { result = _serve(next); }, [&] { _endCall(!_waiting.empty()); });
        } catch (...) {
            result = MethodResult::error(u"error"_s, describeError(std::current_exception()));
        }
        if (next.reply)
            next.reply(result);
    }
    _serving = false;
}

} // namespace orvel
