#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <cstddef>
#include <optional>

namespace orvel {

// An inclusive range of calendar days with at least one bound. Bounds are reduced to
// the local midnight of their own calendar day.
class DateRange {
public:
    // ArgumentError without a name when there is no bound or `from` is after `to`.
    DateRange(const std::optional<Instant> &from, const std::optional<Instant> &to);

    // The strict reader of {"from": "YYYY-MM-DD", "to": "YYYY-MM-DD"}; FormatError.
    static DateRange fromJson(const Json &value);
    // "from" and then "to" as date keys; a missing bound is left out.
    Json toJson() const;

    const std::optional<Instant> &from() const { return _from; }
    const std::optional<Instant> &to() const { return _to; }

    bool operator==(const DateRange &other) const = default;
    std::size_t hash() const;

private:
    static std::optional<Instant> _dateOnly(const std::optional<Instant> &bound);

    std::optional<Instant> _from;
    std::optional<Instant> _to;
};

} // namespace orvel
