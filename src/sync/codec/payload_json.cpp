/*
 * Small helpers that the payload codecs share for moving values between Qt, SQL and JSON. One
 * group tests and reads JSON numbers, where the test has to come before the read; another builds
 * JSON values and the header that starts a payload. The rest look up members, search a value for
 * content JSON cannot carry, measure its written size and put text lists in order.
 */
#include "sync/codec/payload_json.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {
namespace {

// More than the largest payload's members (a task has 24).
constexpr std::size_t kPayloadMembersReserved = 32;

} // namespace

bool isPayloadInteger(const Json &value)
{
    // Unsigned values are tested first because is_number_integer is true for them too.
    // 9223372036854775807 passes, while one more is refused since it would not fit a qint64.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

// Call only after isPayloadInteger has accepted the value: a larger unsigned number would turn
// negative in the cast.
qint64 payloadInteger(const Json &value)
{
    return value.is_number_unsigned() ? qint64(value.get<std::uint64_t>()) : qint64(value.get<std::int64_t>());
}

// An integer beyond the qint64 range counts as false here, although it is finite.
bool isFiniteNumber(const Json &value)
{
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    return isPayloadInteger(value);
}

// Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
double payloadNumber(const Json &value)
{
    return value.is_number_float() ? value.get<double>() : double(payloadInteger(value));
}

Json textValue(const QString &text)
{
    return Json(jsonString(text));
}

Json nullableTextValue(const std::optional<QString> &text)
{
    return text ? textValue(*text) : Json();
}

Json nullableIntegerValue(const std::optional<qint64> &number)
{
    return number ? Json(std::int64_t(*number)) : Json();
}

Json textListValue(const std::vector<QString> &texts)
{
    // Starting from an explicit array makes an empty list [] and not null. Order and duplicates
    // are kept as given.
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(textValue(text));
    return list;
}

Json sqlValueJson(const SqlValue &value)
{
    if (value.isInteger())
        return Json(std::int64_t(value.toInteger()));
    if (value.isReal())
        return Json(value.toReal());
    if (value.isText())
        return textValue(value.toText());
    if (value.isBlob()) {
        const QByteArray &bytes = value.toBlob();
        // A blob becomes a binary JSON value, a kind that jsonSafetyFault refuses.
        return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    return Json();
}

// A missing key and a key holding null look the same to the caller. The static null gives the
// returned reference something lasting to point at; a found member lives only as long as the
// object does.
const Json &memberOf(const Json &object, const char *key)
{
    static const Json null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

Json payloadHeader(const QString &syncId)
{
    return payloadHeader(syncId, kPayloadMembersReserved);
}

Json payloadHeader(const QString &syncId, std::size_t members)
{
    Json payload = Json::object();
    // Room for every member up front: a map growing by itself copies each value written so far,
    // as its keys are const. A payload of a row pushed by the thousand takes its own count, not
    // the largest payload's, which would make each map a block too large for the allocator's
    // quick lists.
    payload.get_ref<Json::object_t &>().reserve(members);
    payload["payload_version"] = 1;
    payload["sync_id"] = textValue(syncId);
    return payload;
}

// The value must be a string: get_ref throws a type error for another kind.
QString textOf(const Json &value)
{
    return jsonText(value.get_ref<const std::string &>());
}

// Walks the value depth first and returns the first fault, or nothing. Object keys extend the path
// but array positions do not: for path "p", an infinite number inside {"a": [...]} is reported at
// "p.a".
std::optional<QString> jsonSafetyFault(const Json &value, const QString &path)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::boolean:
    case Json::value_t::string:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return std::nullopt;
    case Json::value_t::number_float:
        if (std::isfinite(value.get<double>()))
            return std::nullopt;
        return path + QStringLiteral(" sonlu bir JSON sayısı olmalı.");
    case Json::value_t::array:
        for (const Json &element : value) {
            if (std::optional<QString> fault = jsonSafetyFault(element, path))
                return fault;
        }
        return std::nullopt;
    case Json::value_t::object:
        for (const auto &[key, element] : value.items()) {
            if (std::optional<QString> fault = jsonSafetyFault(element, path + QLatin1Char('.') + jsonText(key)))
                return fault;
        }
        return std::nullopt;
    // These kinds have no JSON text form, so they leave the switch for the refusal below.
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return path + QStringLiteral(" yalnızca JSON-safe değerler içerebilir.");
}

// Writes the whole value to count it, so the cost grows with the value; the result is in UTF-8
// bytes, not characters.
std::size_t jsonByteSize(const Json &value)
{
    return writeJsonUtf8(value).size();
}

// Sorts its own copy, so the text does not depend on the order the keys came in: b and a give "a,
// b".
QString joinedKeys(std::vector<QString> keys)
{
    std::sort(keys.begin(), keys.end());
    return QStringList(keys.begin(), keys.end()).join(QStringLiteral(", "));
}

std::vector<QString> sortedUnique(std::vector<QString> texts)
{
    // std::unique drops only neighbouring equals, so sorting must come first: b, a, b becomes a,
    // b, b and then a, b.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

} // namespace orvel
