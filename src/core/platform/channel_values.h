#pragma once

#include "core/utils/instant.h"
#include "core/utils/json.h"

#include <QString>
#include <optional>

namespace orvel {

// Readers of the values a widget channel's native side sends; none of them throws.

// The entry `key` of a map, or null when the value is no map or has no such entry.
const Json *channelEntry(const Json &map, const char *key);
// A text value with its surrounding white space removed; none for anything else or for a
// text that is blank.
std::optional<QString> nonEmptyText(const Json *value);
// An integer value (not a double, not a text).
std::optional<qint64> integerValue(const Json *value);
// A number above 0 as an id: a double counts when it is integral, so 7.0 is 7 and NaN or an
// infinity is nothing.
std::optional<qint64> positiveId(const Json *value);
// Local midnight of a "YYYY-MM-DD" text (exactly that, nothing around it) naming a real
// calendar day of the years 2000 to 2100.
std::optional<Instant> parseDateOnly(const Json *value);
// Whether the map holds `key` with a value other than null.
bool hasNonNull(const Json &map, const char *key);

} // namespace orvel
