#pragma once

namespace orvel {

class Instant;
class Task;

// An open occurrence of a recurring task whose day comes before the day of `now`; each day is
// read from its own value's date, without moving either between zones.
bool isOverdueRecurringTask(const Task &task, const Instant &now);

} // namespace orvel
