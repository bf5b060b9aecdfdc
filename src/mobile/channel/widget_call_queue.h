#pragma once

#include "core/platform/method_channel.h"

#include <QObject>
#include <deque>
#include <functional>

namespace orvel {

// Serves the calls of one widget channel strictly one after another in arrival order. A call
// that arrives while another is served (its work may turn the event loop while it waits for a
// provider) waits its turn; an error thrown while serving goes back to that call's caller as a
// channel error with the error's text and never stops the next call. On the UI thread.
//
// Serving starts from the event loop, once the calls already on their way are queued too, so
// calls sent together are served as one burst: after each one `endCall` hears whether another
// waits (the host keeps its database open for it) or not (the host lets it go). It runs before
// the call is answered, and what it throws is that call's error.
class WidgetCallQueue {
public:
    using Serve = std::function<MethodResult(const MethodCall &)>;
    using EndCall = std::function<void(bool anotherWaits)>;

    WidgetCallQueue(Serve serve, EndCall endCall);

    // The channel handler: queues the call and, unless the queue is served or about to be,
    // has it served.
    void enqueue(const MethodCall &call);

private:
    void _serveWaiting();

    Serve _serve;
    EndCall _endCall;
    std::deque<MethodCall> _waiting;
    bool _serving = false;
    QObject _context; // a serving still queued goes with the queue
};

} // namespace orvel
