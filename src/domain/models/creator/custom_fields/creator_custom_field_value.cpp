/*
 * Builds, reads and writes one custom field value whose sync id is computed from field, scope and
 * record rather than stored. Reading checks the keys and JSON types first, converts scope and
 * times, then runs the constructor, so read data meets the same rules as data built in code. The
 * id carried by the JSON is compared last, against the one derived from the finished object. The
 * value and the times take no part in the id, so editing them leaves it unchanged.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_value.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/models/creator/custom_fields/creator_custom_field_json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_text.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Looser than isCreatorFieldIdentifier: white space around the text is accepted here, and the
// constructor tests for a blank target on its own.
void requireIdentityPart(const QString &text, qsizetype limit)
{
    if (text.isEmpty() || unicodeCodePointCount(text) > limit || hasControlCharacter(text))
        throw ArgumentError(u"Kimlik boş olmamalı, "_s + QString::number(limit)
                            + u" Unicode karakteri aşmamalı ve denetim karakteri içermemelidir."_s);
}

QString invalidValue() { return u"Creator özel alan değeri geçersiz."_s; }

} // namespace

QString creatorCustomFieldValueSyncId(const QString &fieldSyncId, CreatorCustomFieldScope scope,
                                      const QString &recordSyncId)
{
    requireIdentityPart(fieldSyncId, 200);
    requireIdentityPart(recordSyncId, 256);
    // Both ids were just shown to hold no control character, so U+0000 cannot occur inside them
    // and different id pairs cannot join to the same text. Changing the order or the separator
    // changes each derived id, and fromJson would then refuse records written earlier.
    const QString joined = fieldSyncId + QChar(u'\0') + toCode(scope) + QChar(u'\0')
        + recordSyncId;
    return u"creator-field-value:"_s + sha256Hex(joined.toUtf8());
}

CreatorCustomFieldValue::CreatorCustomFieldValue(CreatorCustomFieldValueFields fields) : _f(std::move(fields))
{
    // Converted up front because toJson prints these two as stored, while the reader accepts only
    // text that ends in Z.
    _f.createdAt = _f.createdAt.toUtc();
    _f.updatedAt = _f.updatedAt.toUtc();
    if (!isCreatorFieldIdentifier(_f.fieldSyncId, 200))
        throw ArgumentError(creatorFieldIdentifierMessage(u"Alan kimliği"_s, 200));
    requireIdentityPart(_f.targetSyncId, 256);
    // A missing value means cleared and passes, but an empty string is refused, so a cleared field
    // has just one form.
    const bool valueFits = !_f.value || (!_f.value->isEmpty() && unicodeCodePointCount(*_f.value) <= 4000);
    // Equal times pass; only an update earlier than the creation is refused.
    if (isBlank(_f.targetSyncId) || !valueFits || !isCreatorFieldYearInRange(_f.createdAt)
        || !isCreatorFieldYearInRange(_f.updatedAt) || _f.updatedAt.isBefore(_f.createdAt))
        throw FormatError(invalidValue());
}

CreatorCustomFieldValue CreatorCustomFieldValue::fromJson(const Json &json)
{
    requireCreatorFieldJsonKeys(json,
                                {"sync_id", "field_sync_id", "scope", "target_sync_id", "value", "created_at", "updated_at"});
    // The types are settled here because get<std::string>() below throws the JSON library's own
    // error on another type. The unchecked lookups rely on the key check having run first.
    for (const char *key : {"sync_id", "field_sync_id", "scope", "target_sync_id", "created_at", "updated_at"})
        if (!json[key].is_string())
            throw FormatError(invalidValue());
    const Json &value = json["value"];
    if (!value.is_string() && !value.is_null())
        throw FormatError(invalidValue());
    const auto text = [&](const char *key) { return jsonText(json[key].get<std::string>()); };
    const std::optional<CreatorCustomFieldScope> scope = fromCode<CreatorCustomFieldScope>(text("scope"));
    if (!scope)
        throw FormatError(u"Creator özel alan kapsam geçersiz."_s);
    const std::optional<Instant> createdAt = parseCreatorFieldUtcInstant(text("created_at"));
    const std::optional<Instant> updatedAt = parseCreatorFieldUtcInstant(text("updated_at"));
    if (!createdAt || !updatedAt)
        throw FormatError(u"UTC zaman damgası geçersiz."_s);
    // The constructor reports bad identities as ArgumentError. They are turned into FormatError
    // here, so callers see them as malformed input like the other failures of this reader.
    try {
        CreatorCustomFieldValue parsed({
            .fieldSyncId = text("field_sync_id"),
            .scope = *scope,
            .targetSyncId = text("target_sync_id"),
            .value = value.is_null() ? std::nullopt : std::optional<QString>(jsonText(value.get<std::string>())),
            .createdAt = *createdAt,
            .updatedAt = *updatedAt,
        });
        // A record whose field, scope or target was altered without a new id fails here.
        if (parsed.syncId() != text("sync_id"))
            throw FormatError(u"Özel alan değer kimliği ilişkisiyle uyuşmuyor."_s);
        return parsed;
    } catch (const ArgumentError &) {
        throw FormatError(u"Creator özel alan değer kimliği geçersiz."_s);
    }
}

Json CreatorCustomFieldValue::toJson() const
{
    return Json{
        {"sync_id", jsonString(syncId())},
        {"field_sync_id", jsonString(_f.fieldSyncId)},
        {"scope", jsonString(toCode(_f.scope))},
        {"target_sync_id", jsonString(_f.targetSyncId)},
        {"value", _f.value ? Json(jsonString(*_f.value)) : Json(nullptr)},
        {"created_at", jsonString(_f.createdAt.toIsoString())},
        {"updated_at", jsonString(_f.updatedAt.toIsoString())},
    };
}

QString CreatorCustomFieldValue::syncId() const
{
    return creatorCustomFieldValueSyncId(_f.fieldSyncId, _f.scope, _f.targetSyncId);
}

} // namespace orvel
