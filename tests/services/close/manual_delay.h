#pragma once

#include "services/close/ui_delay.h"

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <map>
#include <utility>

namespace orvel::testing {

// Delays whose time moves only when the test says so. Actions fire in the order they fall
// due (those due together in the order they were asked for); posted events are delivered
// before each one.
class ManualDelay {
public:
    UiDelay delay()
    {
        return [this](std::chrono::milliseconds duration, std::function<void()> action) {
            _pending.emplace(std::pair(_now + duration, _asked++), std::move(action));
        };
    }
    std::chrono::milliseconds now() const { return _now; }

    // Moves time on by `by`, firing what falls due on the way.
    void advance(std::chrono::milliseconds by)
    {
        const auto until = _now + by;
        while (fireNext(until)) {
        }
        _now = until;
        QCoreApplication::processEvents();
    }
    // Fires what falls due, one by one, until `done` holds; false when nothing is left first.
    template <class Done>
    bool runUntil(Done done)
    {
        for (;;) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            if (!fireNext(std::chrono::milliseconds::max()))
                return false;
        }
    }

private:
    bool fireNext(std::chrono::milliseconds until)
    {
        QCoreApplication::processEvents();
        if (_pending.empty() || _pending.begin()->first.first > until)
            return false;
        auto next = _pending.extract(_pending.begin());
        _now = next.key().first;
        next.mapped()();
        return true;
    }

    std::chrono::milliseconds _now{0};
    unsigned _asked = 0;
    std::map<std::pair<std::chrono::milliseconds, unsigned>, std::function<void()>> _pending;
};

} // namespace orvel::testing
