#pragma once

#include "core/errors/errors.h"

#include <exception>
#include <memory>

namespace orvel {

// What a watcher of a future or stream provider sees: still loading, a value, or the
// error the body ended with.
template <class T>
class AsyncValue {
public:
    AsyncValue() = default; // loading

    static AsyncValue data(std::shared_ptr<const T> value)
    {
        AsyncValue result;
        result._value = std::move(value);
        return result;
    }
    static AsyncValue data(T value) { return data(std::make_shared<const T>(std::move(value))); }
    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue result;
        result._error = std::move(error);
        return result;
    }

    bool isLoading() const { return !_value && !_error; }
    bool hasValue() const { return bool(_value); }
    bool hasError() const { return bool(_error); }

    // The value; rethrows the error, and throws a state error while loading.
    const T &value() const { return *shared(); }
    // The value object itself, to share it rather than copy it; throws as `value` does.
    const std::shared_ptr<const T> &shared() const
    {
        if (_error)
            std::rethrow_exception(_error);
        if (!_value)
            throw StateError(QStringLiteral("The provider's value is still loading."));
        return _value;
    }
    const std::exception_ptr &error() const { return _error; }

private:
    std::shared_ptr<const T> _value;
    std::exception_ptr _error;
};

} // namespace orvel
