#pragma once

#include <functional>
#include <map>
#include <utility>

namespace orvel {

// A controller that publishes one state: listeners hear every change. Used on one thread,
// the one that created it; once disposed it keeps its last state and tells nobody.
template <class S>
class StateController {
public:
    using State = S;

    virtual ~StateController() = default;
    StateController(const StateController &) = delete;
    StateController &operator=(const StateController &) = delete;

    const S &state() const { return _state; }

    int addListener(std::function<void()> listener)
    {
        _listeners.emplace(_nextListener, std::move(listener));
        return _nextListener++;
    }
    void removeListener(int listener) { _listeners.erase(listener); }

    virtual void dispose()
    {
        _disposed = true;
        _listeners.clear();
    }
    bool isDisposed() const { return _disposed; }

protected:
    explicit StateController(S initial) : _state(std::move(initial)) {}

    // Tells the listeners only when the state really changed.
    void setState(S next)
    {
        if (next == _state)
            return;
        _state = std::move(next);
        const auto listeners = _listeners;
        for (const auto &[id, listener] : listeners)
            listener();
    }

private:
    S _state;
    std::map<int, std::function<void()>> _listeners;
    int _nextListener = 1;
    bool _disposed = false;
};

} // namespace orvel
