#pragma once

#include "core/utils/instant.h"

#include <QHashFunctions>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>

namespace orvel {

// Hash building blocks for values used as view keys; each agrees with the value's equality.
inline std::size_t hashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline std::size_t hashOf(const QString &text) { return qHash(text); }
inline std::size_t hashOf(qint64 value) { return std::hash<qint64>{}(value); }
inline std::size_t hashOf(bool value) { return value ? 1u : 0u; }
// Instants are equal by moment and zone kind.
inline std::size_t hashOf(const Instant &instant)
{
    return hashCombine(hashOf(instant.microsecondsSinceEpoch()), hashOf(instant.isUtc()));
}

template <class E>
    requires std::is_enum_v<E>
std::size_t hashOf(E value)
{
    return static_cast<std::size_t>(value) + 1;
}

template <class T>
std::size_t hashOf(const std::optional<T> &value)
{
    return value ? hashCombine(1, hashOf(*value)) : 0;
}

} // namespace orvel
