#pragma once

#include "core/platform/method_channel.h"

#include <deque>
#include <functional>

namespace orvel {

// Serves the calls of one widget channel strictly one after another in arrival order. A call
// that arrives while another is served (its work may turn the event loop while it waits for a
// provider) waits its turn; an error thrown while serving goes back to that call's caller as a
// channel error with the error's text and never stops the next call. On the UI thread.
class WidgetCallQueue {
public:
    using Serve = std::function<MethodResult(const MethodCall &)>;

    explicit WidgetCallQueue(Serve serve);

    // The channel handler: queues the call and, unless a call is being served, serves the queue.
    void enqueue(const MethodCall &call);

private:
    Serve _serve;
    std::deque<MethodCall> _waiting;
    bool _serving = false;
};

} // namespace orvel
