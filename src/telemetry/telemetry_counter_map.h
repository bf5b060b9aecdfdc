#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvel {

class SqlConnection;

// Per local day ("YYYY-MM-DD"), the totals of each event counted that day. Days and events
// keep the order in which they were first counted.
using TelemetryCounterMap = nlohmann::ordered_json;

// Every addition stops at this total.
inline constexpr qint64 kTelemetryCountCap = 10'000'000;
// A stored map keeps at most this many days, the latest ones.
inline constexpr int kTelemetryKeptDays = 8;

// The stored JSON text of a map. An absent row, a value that is not an object, or any
// count that is not a number gives an empty map (the next write replaces the row); a day
// that is not an object is an empty day; counts are truncated to whole numbers.
TelemetryCounterMap decodeTelemetryCounterMap(const std::optional<QString> &stored);

// Adds `count` to `event` on `day` (the day and the event are appended when new), capped
// at kTelemetryCountCap.
void addTelemetryCount(TelemetryCounterMap &map, const QString &day, const QString &event, qint64 count);

// The text to store: the smallest day keys (as plain strings) dropped until at most
// kTelemetryKeptDays remain.
QString encodeTrimmedTelemetryCounterMap(TelemetryCounterMap map);

// The map stored in the app_settings row `key`, decoded as above.
TelemetryCounterMap readCounterMap(SqlConnection &db, const QString &key);
// Stores the map, trimmed, in the app_settings row `key`.
void trimAndWriteCounterMap(SqlConnection &db, const QString &key, TelemetryCounterMap map);

} // namespace orvel
