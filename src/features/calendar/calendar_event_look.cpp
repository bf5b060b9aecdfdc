/*
 * Gives each kind of event one icon and one colour, so that the same kind looks alike wherever it
 * is drawn. Both come from a single table, except for the two colours that follow the theme.
 */
#include "features/calendar/calendar_event_look.h"

#include "core/utils/enum_table.h"
#include "ui/theme/orvel_theme.h"

namespace orvel {
namespace {

struct EventLook {
    CalendarEventType value;
    OrvelIcon icon;
    QRgb color; // 0 for the colours the theme gives
};

// A new event type needs a row here. A colour of 0 is a marker and not a colour: as RGBA it would
// be fully transparent, so such a type also needs its own branch in calendarEventColor.
constexpr EventLook kEventLooks[] = {
    {CalendarEventType::task, OrvelIcon::checklist, 0},
    {CalendarEventType::contentIdea, OrvelIcon::lightBulb, 0xFFFFA000},
    {CalendarEventType::deviceReceived, OrvelIcon::inventory, 0xFF00897B},
    {CalendarEventType::deviceReturn, OrvelIcon::devices, 0xFFF57C00},
    {CalendarEventType::budgetIncome, OrvelIcon::arrowDown, 0xFF388E3C},
    {CalendarEventType::budgetExpense, OrvelIcon::arrowUp, 0},
    {CalendarEventType::subscription, OrvelIcon::repeat, 0xFF7B1FA2},
};

} // namespace

OrvelIcon calendarEventIcon(CalendarEventType type) { return entryFor(kEventLooks, type).icon; }

QColor calendarEventColor(CalendarEventType type, const QPalette &palette)
{
    // The types marked 0 have to be caught before the table lookup below.
    if (type == CalendarEventType::task)
        return OrvelTheme::primary();
    if (type == CalendarEventType::budgetExpense)
        return OrvelTheme::of(palette).error();
    return QColor::fromRgba(entryFor(kEventLooks, type).color);
}

QFont calendarEventTitleFont(const QFont &base, const CalendarEvent &event)
{
    QFont font = base;
    font.setStrikeOut(event.isCompleted);
    return font;
}

} // namespace orvel
