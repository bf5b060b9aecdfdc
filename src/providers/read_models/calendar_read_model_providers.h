#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider.h"
#include "providers/container/provider_family.h"
#include "data/read_models/sqlite_calendar_event_reader.h"
#include "domain/models/calendar_event.h"
#include "domain/models/calendar_range.h"

#include <memory>
#include <vector>

namespace orvel {

extern const Provider<std::shared_ptr<SqliteCalendarEventReader>> calendarEventReaderProvider;
// Everything dated in the range, recurring tasks as their projected occurrences.
extern const ProviderFamily<FutureProvider<std::vector<CalendarEvent>>, CalendarRange> calendarEventsProvider;

} // namespace orvel
