#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

// Seconds as hours, minutes and seconds of two digits at least, joined by colons: 1800 reads
// 00:30:00, 360000 reads 100:00:00; below 0 reads 00:00:00.
QString formatTimerDuration(qint64 seconds);
// The seconds of "HH:MM:SS" (blanks around the text and each field ignored, hours unbounded,
// minutes and seconds 0 to 59), or nothing for any other text.
std::optional<qint64> parseTimerDuration(const QString &text);
// The local time of day: 09:07:03.
QString formatTimerTime(const Instant &moment);
// The local date and time: 05.03.2025 09:07:05.
QString formatTimerDateTime(const Instant &moment);

} // namespace orvel
