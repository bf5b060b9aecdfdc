/*
 * Measures a JSON value against the rules for a weekday list in stages, stopping at the first that
 * fails so that later fields keep their defaults.
 */
#include "sync/codec/payload_weekdays.h"

#include "sync/codec/payload_json.h"

#include <algorithm>
#include <array>

namespace orvel {

WeekdayListShape inspectWeekdayList(const Json &value)
{
    WeekdayListShape shape;
    shape.isList = value.is_array();
    if (!shape.isList)
        return shape;
    shape.size = value.size();
    shape.allIntegers = std::all_of(value.begin(), value.end(), [](const Json &day) { return isPayloadInteger(day); });
    if (!shape.allIntegers)
        return shape;
    // Slot 0 stays unused so that a day is its own index; reading slots 1 to 7 in order later
    // turns [5, 1, 3] into 1, 3, 5 without a sort.
    std::array<bool, 8> seen{};
    shape.distinctWithinWeek = true;
    for (const Json &element : value) {
        const qint64 day = payloadInteger(element);
        // The range test must come first because it guards the index: a day of 9 would read past
        // the eight slots.
        if (day < 1 || day > 7 || seen[std::size_t(day)]) {
            shape.distinctWithinWeek = false;
            break;
        }
        seen[std::size_t(day)] = true;
    }
    if (!shape.distinctWithinWeek)
        return shape;
    for (int day = 1; day <= 7; ++day) {
        if (seen[std::size_t(day)])
            shape.days.push_back(day);
    }
    return shape;
}

} // namespace orvel
