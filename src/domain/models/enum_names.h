#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace orvel {

// The one table of an enumeration's values and the names they are stored and sent by.
template <class Enum, std::size_t N>
using EnumNames = std::array<std::pair<Enum, QString>, N>;

// The value's name; the first name for a value the table lacks.
template <class Enum, std::size_t N>
QString enumName(const EnumNames<Enum, N> &names, Enum value)
{
    for (const auto &[candidate, name] : names)
        if (candidate == value)
            return name;
    return names.front().second;
}

// The value named exactly `name`, or nothing.
template <class Enum, std::size_t N>
std::optional<Enum> enumByName(const EnumNames<Enum, N> &names, const QString &name)
{
    for (const auto &[candidate, text] : names)
        if (text == name)
            return candidate;
    return std::nullopt;
}

} // namespace orvel
