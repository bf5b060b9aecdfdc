#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace orvel {

// The encoder's form: UTC, milliseconds always, microseconds when they are not zero, "Z".
QString encoderUtcText(const Instant &instant);
// The same text as a JSON string value, written without a QString between.
Json encoderUtcValue(const Instant &instant);
// The canonical form of decoded payloads: UTC, the fraction only when it is not zero and
// without trailing zeros, "Z".
QString canonicalUtcText(const Instant &instant);

// "YYYY-MM-DD" of the instant's UTC day, the year padded to at least four digits.
QString utcDayText(const Instant &instant);

// What the strict reader of inbound instants found.
enum class StrictInstantFault {
    none,
    notIsoWithOffset, // not the exact form with an explicit offset
    invalidField,     // a date or time field out of range
    invalidOffset,    // offset hours above 23 or minutes above 59
};

struct StrictInstant {
    StrictInstantFault fault = StrictInstantFault::none;
    Instant instant; // UTC, when fault is none
};

// YYYY-MM-DDTHH:MM:SS, an optional fraction of 1 to 6 digits, then "Z", "z" or ±HH:MM, with
// years 1 to 9999 and no leap second; the result is the UTC moment, itself in the years 1 to
// 9999, so its canonical form reads back.
StrictInstant readStrictInstant(QStringView text);

} // namespace orvel
