/*
 * Turns stored JSON text into a map of day to event to count and back, and adds counts to it.
 * Missing or unreadable text gives an empty map, so readers need no error path. The caller passes
 * the connection, which lets a read, the additions and the write share one exclusive section.
 */
#include "telemetry/telemetry_counter_map.h"

#include "data/settings/app_settings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvel {

namespace {

// Thrown by storedCount and caught in decodeTelemetryCounterMap, so one unusable count discards
// the whole map.
struct UndecodableMap {};

qint64 storedCount(const TelemetryCounterMap &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number_float())
        throw UndecodableMap{};
    // Cut toward zero: 3.9 becomes 3.
    const double truncated = std::trunc(value.get<double>());
    // Beyond the 64-bit range (or not finite) a count cannot be one of ours.
    if (!(truncated >= -9.2e18 && truncated <= 9.2e18))
        throw UndecodableMap{};
    return static_cast<qint64>(truncated);
}

// A day that is not an object becomes one without counts, while a bad count inside an object
// throws.
TelemetryCounterMap decodeDay(const TelemetryCounterMap &day)
{
    TelemetryCounterMap counts = TelemetryCounterMap::object();
    if (!day.is_object())
        return counts;
    for (const auto &[event, count] : day.items())
        counts[event] = storedCount(count);
    return counts;
}

} // namespace

TelemetryCounterMap decodeTelemetryCounterMap(const std::optional<QString> &stored)
{
    TelemetryCounterMap map = TelemetryCounterMap::object();
    if (!stored)
        return map;
    // The last argument turns parse exceptions off; broken text gives a discarded value, which is
    // not an object.
    const TelemetryCounterMap parsed = TelemetryCounterMap::parse(stored->toStdString(), nullptr, false);
    if (!parsed.is_object())
        return map;
    try {
        for (const auto &[day, counts] : parsed.items())
            map[day] = decodeDay(counts);
    } catch (const UndecodableMap &) {
        return TelemetryCounterMap::object();
    }
    return map;
}

void addTelemetryCount(TelemetryCounterMap &map, const QString &day, const QString &event, qint64 count)
{
    // A missing day or event is inserted as null, which becomes an object here and counts as 0
    // below.
    TelemetryCounterMap &counts = map[day.toStdString()];
    if (!counts.is_object())
        counts = TelemetryCounterMap::object();
    TelemetryCounterMap &total = counts[event.toStdString()];
    const qint64 previous = total.is_number_integer() ? total.get<qint64>() : 0;
    // Neither term exceeds the cap, so the sum cannot overflow.
    total = std::min(std::min(previous, kTelemetryCountCap) + std::min(count, kTelemetryCountCap), kTelemetryCountCap);
}

QString encodeTrimmedTelemetryCounterMap(TelemetryCounterMap map)
{
    std::vector<std::string> days;
    for (const auto &[day, counts] : map.items())
        days.push_back(day);
    // Days written as "YYYY-MM-DD" sort as text in date order, so the oldest are erased first.
    std::sort(days.begin(), days.end());
    const std::size_t kept = kTelemetryKeptDays;
    // Unsigned subtraction would wrap with fewer days than the limit, hence the comparison; two
    // days too many give 2.
    const std::size_t dropped = days.size() > kept ? days.size() - kept : 0;
    for (std::size_t i = 0; i < dropped; ++i)
        map.erase(days[i]);
    return QString::fromStdString(map.dump());
}

TelemetryCounterMap readCounterMap(SqlConnection &db, const QString &key)
{
    return decodeTelemetryCounterMap(readAppSetting(db, key));
}

void trimAndWriteCounterMap(SqlConnection &db, const QString &key, TelemetryCounterMap map)
{
    writeAppSetting(db, key, encodeTrimmedTelemetryCounterMap(std::move(map)));
}

} // namespace orvel
