#pragma once

#include "ui/workspace/desktop_workspace_location.h"
#include "domain/models/calendar_event.h"

namespace orvel {

// Where an event opened in the calendar leads: its task in the tasks section, its device in
// the inventory, its idea in content creation, its budget record in the budget. The record id
// is the event's task id, or else the integer that ends its identity ("idea-7").
DesktopWorkspaceLocation calendarLocationFor(const CalendarEvent &event);

} // namespace orvel
