#pragma once

#include <cstddef>
#include <optional>
#include <utility>

namespace orvel {

// A copyWith argument that can be left unset (keep the field), set to null
// (clear it) or set to a value: `{.categoryId = nullptr}` clears, `{.categoryId = 7}` sets.
template <class T>
class Nullable {
public:
    Nullable() = default;
    Nullable(std::nullptr_t) : _set(true) {}
    Nullable(std::nullopt_t) : _set(true) {}
    template <class U>
        requires std::is_constructible_v<T, U &&> && (!std::is_same_v<std::decay_t<U>, std::nullptr_t>)
    Nullable(U &&value) : _set(true), _value(std::forward<U>(value))
    {
    }
    Nullable(std::optional<T> value) : _set(true), _value(std::move(value)) {}

    bool isSet() const { return _set; }
    // The field's new value given its current one.
    std::optional<T> applyTo(const std::optional<T> &current) const { return _set ? _value : current; }

private:
    bool _set = false;
    std::optional<T> _value;
};

// The value of an optional change, or the current one.
template <class T>
T changed(const std::optional<T> &change, const T &current)
{
    return change ? *change : current;
}

} // namespace orvel
