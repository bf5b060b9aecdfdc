#pragma once

#include "core/utils/instant.h"
#include "domain/models/timer_record_source.h"
#include "domain/models/timer_record_target.h"

#include <QString>

namespace orvel {

// A finished time record to write: what it was timed on, its span, its measured
// seconds (which may be fewer than the span) and how it came about.
struct TimerRecordDraft {
    TimerRecordTarget target{};
    Instant startedAt{};
    Instant endedAt{};
    qint64 durationSeconds = 0;
    QString note{};
    TimerRecordSource source = TimerRecordSource::manual;

    bool operator==(const TimerRecordDraft &other) const = default;
};

} // namespace orvel
