/*
 * Turns platform attributions into stored JSON text and back. Decoding parses the list and passes
 * its object elements to fromJson, whose field readers treat an absent key and a null alike and
 * report a wrong type as TypeError. The list decoder catches that error, while a direct caller of
 * fromJson receives it.
 */
#include "domain/models/creator_platform_attribution.h"

#include "core/errors/errors.h"
#include "domain/models/row_codec.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The key goes along as the error's second argument; it is empty when the map itself has the wrong
// type.
[[noreturn]] void throwJsonType(const Json &value, const char *key, const char *expected)
{
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2'")
                        .arg(QString::fromLatin1(value.type_name()), QString::fromLatin1(expected)),
                    QString::fromLatin1(key));
}

// The result points into `map`, so it must not outlive it.
const Json *member(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<qint64> attributionInteger(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    if (!value)
        return std::nullopt;
    // Parsed non-negative integers are held as unsigned, so a plain 3 takes this branch. The limit
    // check keeps a value above 9223372036854775807 from wrapping to a negative one.
    if (value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            throwJsonType(*value, key, "int?");
        return qint64(value->get<std::uint64_t>());
    }
    // A number with a fraction part, even 3.0, is refused rather than rounded.
    if (!value->is_number_integer())
        throwJsonType(*value, key, "int?");
    return value->get<qint64>();
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    const Json *value = member(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throwJsonType(*value, key, "String?");
    return jsonText(value->get<std::string>());
}

} // namespace

// Priority 0 becomes 1 and 9 becomes 5; the seconds are kept as given, negative ones included.
CreatorPlatformAttribution::CreatorPlatformAttribution(std::optional<qint64> platformId, QString name,
                                                       qint64 priority, qint64 seconds)
    : _platformId(platformId), _name(std::move(name)), _priority(std::clamp<qint64>(priority, 1, 5)),
      _seconds(seconds)
{
}

CreatorPlatformAttribution CreatorPlatformAttribution::fromJson(const Json &map)
{
    if (!map.is_object())
        throwJsonType(map, "", "Map<String, dynamic>");
    return CreatorPlatformAttribution(attributionInteger(map, "platformId"),
                                      optionalText(map, "name").value_or(u"Bilinmeyen platform"_s),
                                      attributionInteger(map, "priority").value_or(3),
                                      attributionInteger(map, "seconds").value_or(0));
}

Json CreatorPlatformAttribution::toJson() const
{
    Json map = Json::object();
    map["platformId"] = _platformId ? Json(*_platformId) : Json(nullptr);
    map["name"] = jsonString(_name);
    map["priority"] = _priority;
    map["seconds"] = _seconds;
    return map;
}

QString encodeCreatorPlatformAttributions(const std::vector<CreatorPlatformAttribution> &attributions)
{
    Json list = Json::array();
    for (const CreatorPlatformAttribution &attribution : attributions)
        list.push_back(attribution.toJson());
    return writeJson(list);
}

std::vector<CreatorPlatformAttribution> decodeCreatorPlatformAttributions(const QString &text)
{
    const std::optional<Json> decoded = parseJsonList(text);
    if (!decoded)
        return {};
    std::vector<CreatorPlatformAttribution> attributions;
    try {
        // A wrong type also drops what was already decoded: [{"seconds": 5}, {"seconds": "x"}]
        // gives nothing, but [7, {"seconds": 5}] gives one attribution.
        for (const Json &element : *decoded)
            if (element.is_object())
                attributions.push_back(CreatorPlatformAttribution::fromJson(element));
    } catch (const TypeError &) {
        return {};
    }
    return attributions;
}

} // namespace orvel
