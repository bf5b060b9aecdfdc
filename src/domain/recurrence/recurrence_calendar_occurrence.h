#pragma once

#include "core/utils/date_key.h"
#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

// One occurrence of a series as the calendar shows it: projected from the rule, or
// backed by its generated task.
struct RecurrenceCalendarOccurrence {
    QString seriesSyncId{};
    Instant date{};
    QString title{};
    std::optional<qint64> taskId{}; // absent while the occurrence is only projected
    bool isProjected = false;
    bool isCompleted = false;

    // The key that tells occurrences apart: series sync id, ":" and the day key; the
    // second sort key after the day.
    QString identity() const { return seriesSyncId + QLatin1Char(':') + dateKey(date); }
};

} // namespace orvel
