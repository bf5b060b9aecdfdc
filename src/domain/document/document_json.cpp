/*
 * Small lookups and tests on parsed JSON values that report a mismatch through their result
 * instead of throwing.
 */
#include "domain/document/document_json.h"

#include <limits>

namespace orvel {

std::optional<qint64> jsonInteger(const Json &value)
{
    // is_number_integer() also holds for unsigned values, which need the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const std::uint64_t unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(unsignedValue);
    }
    return std::nullopt;
}

bool jsonHasExactKeys(const Json &value, std::initializer_list<std::string_view> keys)
{
    if (!value.is_object() || value.size() != keys.size())
        return false;
    // With equal sizes and distinct given keys, finding each one rules out extras.
    for (const std::string_view key : keys)
        if (!value.contains(key))
            return false;
    return true;
}

const Json &jsonEntry(const Json &map, std::string_view key)
{
    // Static, so the returned reference stays valid after the call.
    static const Json null;
    const auto found = map.find(key);
    return found == map.end() ? null : *found;
}

} // namespace orvel
