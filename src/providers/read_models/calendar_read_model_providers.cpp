/*
 * Loads the calendar events of a date range. The build step reads the feature switches and stores
 * through the ref, and the function it returns does the loading from captured copies alone.
 * Because the switches are watched, turning planning or the creator feature on or off builds the
 * range again.
 */
#include "providers/read_models/calendar_read_model_providers.h"

#include "providers/core_providers.h"
#include "providers/read_models/calendar_days.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"

namespace orvel {

// Watching the database gives a new reader when the database object is replaced, so no reader
// stays tied to the old one.
const Provider<std::shared_ptr<SqliteCalendarEventReader>> calendarEventReaderProvider(
    "calendarEventReaderProvider",
    [](ProviderRef &ref) { return std::make_shared<SqliteCalendarEventReader>(*ref.watch(appDatabaseProvider)); });

const ProviderFamily<FutureProvider<std::vector<CalendarEvent>>, CalendarRange> calendarEventsProvider(
    "calendarEventsProvider", [](ProviderRef &ref, const CalendarRange &range) -> FutureWork<std::vector<CalendarEvent>> {
        const auto reader = ref.watch(calendarEventReaderProvider);
        const bool planning = ref.watch(taskPlanningFeatureProvider);
        std::shared_ptr<TaskRecurrenceRepository> recurrence;
        // With planning off the pointer stays null, no occurrences are projected, and the reader
        // receives an empty list.
        if (planning)
            recurrence = ref.watch(taskRecurrenceRepositoryProvider);
        const bool creatorEnabled = ref.watch(creatorFeatureProvider);
        return [reader, recurrence, creatorEnabled, range, planning] {
            // A range from 1 June to 8 June asks for occurrences from 1 June to 7 June, while the
            // reader gets the range as it is.
            std::vector<RecurrenceCalendarOccurrence> occurrences;
            // The end is exclusive: occurrences run up to and including the last day shown.
            if (recurrence)
                occurrences = recurrence->occurrencesInRange(range.start(), addCalendarDays(range.end(), -1));
            return reader->load(creatorEnabled, range, occurrences, planning);
        };
    });

} // namespace orvel
