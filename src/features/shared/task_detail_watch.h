#pragma once

#include "providers/container/async_value.h"
#include "providers/container/provider_container.h"

#include <functional>

namespace orvel {

// One future provider as the task detail page shows it: the last value stays on screen while a
// refresh runs and beside the error of a refresh that failed. `changed` runs after each new state.
template <class T>
class TaskDetailWatch {
public:
    TaskDetailWatch() = default;
    // The listener holds this object: it stays where it was made.
    TaskDetailWatch(const TaskDetailWatch &) = delete;
    TaskDetailWatch &operator=(const TaskDetailWatch &) = delete;

    // Watches `provider` from now on, in place of what was watched before; the last value stays
    // until the new provider has one.
    template <class P>
    void watch(const ProviderContainer &container, const P &provider, std::function<void()> changed)
    {
        _subscription = container.listen(provider, [this, changed](const AsyncValue<T> &value) {
            _take(value);
            changed();
        });
        _take(container.read(provider));
    }

    bool hasValue() const { return _value.hasValue(); }
    const T &value() const { return _value.value(); }
    // The error of the last build, when it failed.
    const std::exception_ptr &error() const { return _error; }
    // Counts the values taken, so a view can tell a new value from the one it has shown.
    quint64 generation() const { return _generation; }

private:
    void _take(const AsyncValue<T> &value)
    {
        if (value.isLoading())
            return;
        if (value.hasValue()) {
            _value = value;
            _error = nullptr;
            ++_generation;
        } else {
            _error = value.error();
        }
    }

    AsyncValue<T> _value;
    std::exception_ptr _error;
    quint64 _generation = 0;
    ProviderSubscription _subscription;
};

} // namespace orvel
