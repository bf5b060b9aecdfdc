/*
 * Hashes both ends of a range, the same fields equality compares.
 */
#include "domain/models/calendar_range.h"

#include "domain/models/value_hash.h"

namespace orvel {

std::size_t CalendarRange::hash() const
{
    return hashCombine(hashOf(_start), hashOf(_end));
}

} // namespace orvel
