#pragma once

#include "core/utils/instant.h"
#include "domain/models/timer_history_cursor.h"
#include "domain/models/timer_record_type.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace orvel {

// One query of the timer history or of its trash; the key of those views, so equal
// content means equal filters.
struct TimerHistoryFilter {
    QString query{};                            // searched in title, context label and note
    std::optional<TimerRecordType> recordType{}; // only records of this kind
    std::optional<Instant> rangeStart{};        // only records that end after it
    std::optional<Instant> rangeEnd{};          // only records that start before it
    bool trash = false;
    qint64 limit = 0;                           // the page size asked for
    std::optional<TimerHistoryCursor> cursor{}; // the page starts after this position

    bool operator==(const TimerHistoryFilter &other) const = default;
    std::size_t hash() const;
};

} // namespace orvel

template <>
struct std::hash<orvel::TimerHistoryFilter> {
    std::size_t operator()(const orvel::TimerHistoryFilter &filter) const { return filter.hash(); }
};
