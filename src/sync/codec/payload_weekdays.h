#pragma once

#include "core/utils/json.h"

#include <cstddef>
#include <vector>

namespace orvel {

// What a JSON value holds as a list of ISO weekdays (1 Monday .. 7 Sunday); each rule that
// reads one checks these in its own order and with its own messages.
struct WeekdayListShape {
    bool isList = false;
    std::size_t size = 0;
    bool allIntegers = false;
    bool distinctWithinWeek = false; // no repeat, each 1 to 7
    std::vector<int> days;           // ascending, when all of the above hold and size <= 7
};

WeekdayListShape inspectWeekdayList(const Json &value);

} // namespace orvel
