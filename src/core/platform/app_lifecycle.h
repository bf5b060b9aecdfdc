#pragma once

#include <functional>
#include <map>
#include <optional>

namespace orvel {

// Where the application stands in its life: in front (resumed), visible without focus
// (inactive), hidden, paused by the system, or on its way out (detached: the window closes or
// the process quits).
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Tells observers of the application's lifecycle changes, on the thread that owns it.
class AppLifecycleSource {
public:
    virtual ~AppLifecycleSource() = default;
    AppLifecycleSource(const AppLifecycleSource &) = delete;
    AppLifecycleSource &operator=(const AppLifecycleSource &) = delete;

    // The state now; none before the platform has said.
    std::optional<AppLifecycleState> currentState() const { return _state; }
    int addObserver(std::function<void(AppLifecycleState)> observer)
    {
        _observers.emplace(_next, std::move(observer));
        return _next++;
    }
    void removeObserver(int observer) { _observers.erase(observer); }
    std::size_t observerCount() const { return _observers.size(); }

protected:
    explicit AppLifecycleSource(std::optional<AppLifecycleState> initial) : _state(initial) {}

    // Records `state` and tells every observer.
    void announce(AppLifecycleState state)
    {
        _state = state;
        const auto observers = _observers;
        for (const auto &[id, observer] : observers)
            observer(state);
    }

private:
    std::optional<AppLifecycleState> _state;
    std::map<int, std::function<void(AppLifecycleState)>> _observers;
    int _next = 1;
};

// A source whose state only changes when told: for tests, and for a process without a
// windowing system, which stays resumed until it says otherwise.
class ManualAppLifecycleSource final : public AppLifecycleSource {
public:
    explicit ManualAppLifecycleSource(std::optional<AppLifecycleState> initial = AppLifecycleState::resumed)
        : AppLifecycleSource(initial)
    {
    }

    void setState(AppLifecycleState state) { announce(state); }
};

} // namespace orvel
