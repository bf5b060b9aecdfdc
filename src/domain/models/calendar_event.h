#pragma once

#include "core/utils/instant.h"
#include "domain/models/calendar_event_type.h"

#include <QString>
#include <optional>

namespace orvel {

// One entry of the calendar. `identity` tells entries apart across sources ("task-12",
// "budget-3", "recurrence-<series>:<day>", ...); `label` is the short text under the title.
struct CalendarEvent {
    QString identity{};
    Instant date{};
    QString title{};
    CalendarEventType type = CalendarEventType::task;
    bool isCompleted = false;
    QString label{};
    std::optional<qint64> taskId{};

    bool operator==(const CalendarEvent &other) const = default;
};

} // namespace orvel
