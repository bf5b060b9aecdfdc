#pragma once

#include "core/utils/instant.h"
#include "domain/models/calendar_event.h"

#include <QPushButton>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

using CalendarEventOpener = std::function<void(const CalendarEvent &)>;

// A day's event in the day view and under the month grid ("calendar-event-<identity>"): a
// circle in the kind's colour with its icon, the title in up to two lines and the detail line.
QPushButton *calendarEventTile(const CalendarEvent &event, const CalendarEventOpener &open);
// The smaller tile of a week column ("calendar-compact-<identity>"): tinted in the kind's
// colour, its icon and the title, no detail line.
QPushButton *calendarCompactTile(const CalendarEvent &event, const CalendarEventOpener &open);
// "Bu gün için planlanmış kayıt yok." on a card.
QWidget *calendarEmptyDay();

// A day's header in the day and week views ("calendar-day-<YYYY-MM-DD>"): the weekday label
// when given, the day number and, on today, the badge "Bugün" when there is room for it.
class CalendarDayHeader : public QPushButton {
public:
    CalendarDayHeader(const Instant &day, const Instant &today, std::optional<QString> weekday, bool emphasised,
                      std::function<void()> selected);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *_badge = nullptr;
    bool _hasWeekday;
};

} // namespace orvel
