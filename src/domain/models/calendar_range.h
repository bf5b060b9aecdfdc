#pragma once

#include "core/utils/instant.h"

#include <cstddef>
#include <functional>

namespace orvel {

// The span the calendar shows: start inclusive, end exclusive. Equal when both ends
// are the same moment of the same zone kind.
class CalendarRange {
public:
    CalendarRange(Instant start, Instant end) : _start(start), _end(end) {}

    const Instant &start() const { return _start; }
    const Instant &end() const { return _end; }

    bool operator==(const CalendarRange &other) const = default;
    std::size_t hash() const;

private:
    Instant _start;
    Instant _end;
};

} // namespace orvel

template <>
struct std::hash<orvel::CalendarRange> {
    std::size_t operator()(const orvel::CalendarRange &range) const { return range.hash(); }
};
