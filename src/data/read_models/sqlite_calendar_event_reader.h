#pragma once

#include "domain/models/calendar_event.h"
#include "domain/models/calendar_range.h"
#include "domain/recurrence/recurrence_calendar_occurrence.h"

#include <QString>
#include <vector>

namespace orvel {

class AppDatabase;

// Everything dated within a span of days, in one read: planned and routine tasks, the
// recurrence occurrences the caller projected, budget entries, the next billing dates of
// active subscriptions and, with the creator workspace on, content ideas and device
// arrival and return dates. Stored dates fall into the span by their day, whether they
// are bare days or full times.
class SqliteCalendarEventReader {
public:
    explicit SqliteCalendarEventReader(AppDatabase &database) : _database(database) {}

    // The events sorted by date and time, then title. `occurrences` are shown as given;
    // `excludeRecurringTasks` leaves out the task rows of series, which they stand for.
    std::vector<CalendarEvent> load(bool creatorEnabled, const CalendarRange &range,
                                    const std::vector<RecurrenceCalendarOccurrence> &occurrences = {},
                                    bool excludeRecurringTasks = false);

private:
    // "2024-03-01": the year as it is, month and day in two digits.
    static QString _calendarDateKey(const Instant &day);

    AppDatabase &_database;
};

} // namespace orvel
