#include "mobile/channel/widget_call_queue.h"

#include "core/errors/errors.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace orvel {

WidgetCallQueue::WidgetCallQueue(Serve serve) : _serve(std::move(serve)) {}

void WidgetCallQueue::enqueue(const MethodCall &call)
{
    _waiting.push_back(call);
    if (_serving)
        return;
    _serving = true;
    while (!_waiting.empty()) {
        const MethodCall next = std::move(_waiting.front());
        _waiting.pop_front();
        MethodResult result;
        try {
            result = _serve(next);
        } catch (...) {
            result = MethodResult::error(u"error"_s, describeError(std::current_exception()));
        }
        if (next.reply)
            next.reply(result);
    }
    _serving = false;
}

} // namespace orvel
