/*
 * Checks the key set of a JSON object once, in the constructor, and then hands out its fields by
 * type, throwing a FormatError when a field breaks its rule. The typed getters fetch through
 * value(), which answers null for an absent key, so an absent optional key and an explicit null
 * read alike. The object holds a reference to the JSON and no copy, so that JSON must outlive it.
 */
#include "sync/transport/sync_wire_reader.h"

#include "core/errors/errors.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool isAmong(std::string_view key, SyncWireObject::Keys keys)
{
    return std::ranges::find(keys, key) != keys.end();
}

} // namespace

const Json &SyncWireObject::object(const Json &value, const QString &context)
{
    if (!value.is_object())
        throw FormatError(context + u" bir JSON nesnesi olmalı."_s);
    return value;
}

// The keys are compared as the UTF-8 the answer holds; the texts of a refusal are built only
// when there is one.
SyncWireObject::SyncWireObject(const Json &value, const QString &context, Keys required, Keys optional)
    : _json(object(value, context)), _context(context)
{
    // object() has already run in the initializer list, so the value is known to be an object
    // here. Names are gathered before throwing, so one refusal lists every missing key; unknown
    // keys are reported only when none is missing.
    QStringList missing;
    for (const std::string_view key : required)
        if (!_json.contains(key))
            missing.append(QString::fromUtf8(key.data(), qsizetype(key.size())));
    if (!missing.isEmpty())
        throw FormatError(context + u" eksik alan içeriyor: "_s + missing.join(u", "_s) + u"."_s);
    QStringList extra;
    for (const auto &member : _json.get_ref<const Json::object_t &>())
        if (!isAmong(member.first, required) && !isAmong(member.first, optional))
            extra.append(jsonText(member.first));
    if (!extra.isEmpty())
        throw FormatError(context + u" bilinmeyen alan içeriyor: "_s + extra.join(u", "_s) + u"."_s);
}

// With the context "tokens" and the key "access_token", the message starts "tokens.access_token".
// Since this does not return, getters may end on it without a return value.
void SyncWireObject::fail(const char *key, const QString &text) const
{
    throw FormatError(_context + u"."_s + QString::fromUtf8(key) + text);
}

bool SyncWireObject::has(const char *key) const { return _json.contains(std::string_view(key)); }

bool SyncWireObject::isNull(const char *key) const { return value(key).is_null(); }

const Json &SyncWireObject::value(const char *key) const
{
    // Static because value() returns a reference, which must stay valid after the call.
    static const Json absent;
    const auto found = _json.find(std::string_view(key));
    return found == _json.end() ? absent : *found;
}

// Refuses an empty text as well as a wrong type; nullableString lets an empty text through.
QString SyncWireObject::string(const char *key) const
{
    const Json &field = value(key);
    if (!field.is_string() || field.get_ref<const std::string &>().empty())
        fail(key, u" metin olmalı."_s);
    return jsonText(field.get_ref<const std::string &>());
}

std::optional<QString> SyncWireObject::nullableString(const char *key) const
{
    const Json &field = value(key);
    if (field.is_null())
        return std::nullopt;
    if (!field.is_string())
        fail(key, u" metin veya null olmalı."_s);
    return jsonText(field.get_ref<const std::string &>());
}

qint64 SyncWireObject::integer(const char *key) const
{
    const Json &field = value(key);
    // Parsed non-negative numbers are stored as unsigned. The bound keeps the cast from wrapping:
    // 9223372036854775807 passes, 9223372036854775808 is refused.
    if (field.is_number_unsigned() && field.get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return qint64(field.get<std::uint64_t>());
    // Covers non-negative values stored as signed, as code-built JSON may hold them. A -1 is
    // refused, and so is 1.0, which is stored as floating point.
    if (field.is_number_integer() && !field.is_number_unsigned() && field.get<std::int64_t>() >= 0)
        return field.get<std::int64_t>();
    fail(key, u" negatif olmayan tam sayı olmalı."_s);
}

bool SyncWireObject::boolean(const char *key) const
{
    const Json &field = value(key);
    if (!field.is_boolean())
        fail(key, u" boolean olmalı."_s);
    return field.get<bool>();
}

Instant SyncWireObject::date(const char *key) const
{
    const QString text = string(key);
    const std::optional<Instant> instant = Instant::tryParse(text);
    // A text without a zone designator reads as local time: refused, the wire speaks UTC.
    if (!instant || !instant->isUtc())
        fail(key, u" UTC tarih olmalı."_s);
    return *instant;
}

const Json &SyncWireObject::list(const char *key) const
{
    const Json &field = value(key);
    if (!field.is_array())
        fail(key, u" liste olmalı."_s);
    return field;
}

} // namespace orvel
