#pragma once

#include "domain/models/calendar_event.h"
#include "ui/widgets/orvel_icons.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace orvel {

// The icon of an event's kind on every calendar mark.
OrvelIcon calendarEventIcon(CalendarEventType type);
// Its colour: the theme's primary for tasks and its error colour for expenses, fixed colours
// for the rest.
QColor calendarEventColor(CalendarEventType type, const QPalette &palette);
// The font an event's title is written in: struck through once the event is done.
QFont calendarEventTitleFont(const QFont &base, const CalendarEvent &event);

} // namespace orvel
