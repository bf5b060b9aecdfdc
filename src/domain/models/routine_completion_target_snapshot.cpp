/*
 * Converts one target change between JSON and its in-memory form. Reading turns each field into
 * text before parsing it, so 30 and "30" give the same target. Both directions limit the target to
 * its mode's bounds.
 */
#include "domain/models/routine_completion_target_snapshot.h"

#include "core/utils/date_key.h"

namespace orvel {
namespace {

// The text form of any JSON value: a string as itself, anything else as written.
std::optional<QString> valueText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->is_string() ? jsonText(it->get<std::string>()) : writeJson(*it);
}

// An optional sign and decimal digits, within 64 bits.
std::optional<qint64> parseDecimalInteger(const QString &text)
{
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    // Checked by hand because toLongLong would also accept surrounding whitespace. What is left
    // for it to detect is a number beyond 64 bits.
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<RoutineCompletionTargetSnapshot> RoutineCompletionTargetSnapshot::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> dateText = valueText(value, "effective_date");
    const std::optional<Instant> effective = dateText ? Instant::tryParse(*dateText) : std::nullopt;
    if (!effective)
        return std::nullopt;
    // Unlike a bad date or target, a missing or unknown mode does not reject the element. It
    // counts as repetitions, so a target of 20000 without a mode becomes 10000.
    const RoutineCompletionMode mode =
        fromCode<RoutineCompletionMode>(valueText(value, "mode")).value_or(RoutineCompletionMode::repetitions);
    const std::optional<QString> targetText = valueText(value, "target");
    const std::optional<qint64> target = targetText ? parseDecimalInteger(*targetText) : std::nullopt;
    if (!target)
        return std::nullopt;
    // The time of day is dropped, so a change dated 15:30 holds from the midnight that began that
    // day.
    return RoutineCompletionTargetSnapshot(localMidnight(effective->date()), mode,
                                           normalizeRoutineCompletionTarget(mode, *target));
}

Json RoutineCompletionTargetSnapshot::toJson() const
{
    Json map = Json::object();
    map["effective_date"] = jsonString(dateKey(_effectiveDate));
    map["mode"] = jsonString(toCode(_mode));
    map["target"] = normalizeRoutineCompletionTarget(_mode, _target);
    return map;
}

} // namespace orvel
