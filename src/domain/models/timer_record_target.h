#pragma once

#include "domain/models/timer_record_type.h"

#include <QString>
#include <optional>

namespace orvel {

// Something a timer record can be filed under.
struct TimerRecordTarget {
    TimerRecordType type = TimerRecordType::task;
    qint64 id = 0;
    QString title{};
    QString contextLabel{}; // empty when none
    std::optional<qint64> categoryId{};
    std::optional<qint64> platformId{};
    std::optional<qint64> ideaId{};

    // The same form as a history entry's identity, so a target and its records match.
    QString identity() const;

    bool operator==(const TimerRecordTarget &other) const = default;
};

} // namespace orvel
