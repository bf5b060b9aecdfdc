#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvel {

// What the body of a future provider gives: its value at once, or work that runs off the
// container's thread and whose result is delivered back on it.
template <class T>
class FutureWork {
public:
    FutureWork(T value) : _value(std::move(value)) {}
    template <class Job>
        requires std::is_invocable_r_v<T, Job &>
    FutureWork(Job job) : _job(std::move(job))
    {
    }

    bool isImmediate() const { return _value.has_value(); }
    T takeValue() { return std::move(*_value); }
    std::function<T()> takeJob() { return std::move(_job); }

private:
    std::optional<T> _value;
    std::function<T()> _job;
};

} // namespace orvel
