/*
 * Builds, reads, writes and compares custom field definitions, with the constructor as the one
 * place that enforces the rules between their parts. fromJson first checks the key set and the
 * JSON types, then hands the converted parts to the constructor and turns its ArgumentError into a
 * FormatError. copyWith goes through the same constructor, so a changed copy meets the same rules
 * as a new definition. toJson writes the nine keys that fromJson demands, so the two key lists
 * have to change together.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"

#include "core/errors/errors.h"
#include "domain/models/creator/custom_fields/creator_custom_field_json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_text.h"

#include <cmath>
#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QString invalidDefinition() { return u"Creator özel alan tanımı geçersiz."_s; }

// The caller must have checked that the value is a string, since get<std::string> would otherwise
// throw the JSON library's own error instead of a FormatError.
template <class Enum>
Enum enumByCode(const Json &value, const QString &fieldName)
{
    const std::optional<Enum> parsed = fromCode<Enum>(jsonText(value.get<std::string>()));
    if (!parsed)
        throw FormatError(u"Creator özel alan "_s + fieldName + u" geçersiz."_s);
    return *parsed;
}

Instant utcInstantOf(const Json &value)
{
    const std::optional<Instant> instant = parseCreatorFieldUtcInstant(jsonText(value.get<std::string>()));
    if (!instant)
        throw FormatError(u"UTC zaman damgası geçersiz."_s);
    return *instant;
}

} // namespace

CreatorCustomFieldDefinition::CreatorCustomFieldDefinition(CreatorCustomFieldDefinitionFields fields)
    : _f(std::move(fields))
{
    if (!isCreatorFieldIdentifier(_f.syncId, 200))
        throw ArgumentError(creatorFieldIdentifierMessage(u"Alan kimliği"_s, 200));
    const std::optional<QString> name = creatorFieldDisplayText(_f.name);
    if (!name)
        throw ArgumentError(creatorFieldDisplayTextMessage(u"Alan adı"_s));
    _f.name = *name;
    // Converted before the year check, because the UTC year can differ from the local one: 00:30
    // on 1 January at UTC+3 is 21:30 on 31 December of the year before.
    _f.createdAt = _f.createdAt.toUtc();
    _f.updatedAt = _f.updatedAt.toUtc();
    if (!std::isfinite(_f.sortOrder))
        throw ArgumentError(u"Sıralama sonlu bir sayı olmalıdır."_s);
    if (!isCreatorFieldYearInRange(_f.createdAt) || !isCreatorFieldYearInRange(_f.updatedAt))
        throw ArgumentError(u"UTC zaman damgası geçersiz."_s);
    // Equal times pass, as for a field that has not been updated since its creation.
    if (_f.updatedAt.isBefore(_f.createdAt))
        throw ArgumentError(u"Güncelleme tarihi oluşturulma tarihinden önce olamaz."_s);
    const bool singleSelect = _f.fieldType == CreatorCustomFieldType::singleSelect;
    if (!singleSelect && !_f.options.empty())
        throw ArgumentError(u"Seçenekler yalnızca tek seçim alanında kullanılabilir."_s);
    if (singleSelect && _f.options.empty())
        throw ArgumentError(u"Tek seçim alanı en az bir seçenek içermelidir."_s);
    if (_f.options.size() > 200)
        throw ArgumentError(u"En fazla 200 seçenek olabilir."_s);
    QSet<QString> ids;
    // Labels may repeat, since a stored value refers to its option by id alone.
    for (const CreatorCustomFieldOption &option : _f.options) {
        if (ids.contains(option.id()))
            throw ArgumentError(u"Seçenek kimlikleri benzersiz olmalıdır."_s);
        ids.insert(option.id());
    }
}

CreatorCustomFieldDefinition CreatorCustomFieldDefinition::fromJson(const Json &json)
{
    // Has to come first: the lookups below index the const object without asking whether the key
    // is present.
    requireCreatorFieldJsonKeys(json, {"sync_id", "scope", "field_type", "name", "options", "sort_order",
                                       "is_archived", "created_at", "updated_at"});
    for (const char *key : {"sync_id", "scope", "field_type", "name", "created_at", "updated_at"})
        if (!json[key].is_string())
            throw FormatError(invalidDefinition());
    const QString name = jsonText(json["name"].get<std::string>());
    const Json &sortOrder = json["sort_order"];
    // The constructor would trim the name silently, so padding is refused here: " Renk" fails in
    // JSON, though the constructor alone would accept it and keep "Renk". An integer sort order is
    // accepted and read as a double.
    if (!hasNoSurroundingWhitespace(name) || !json["options"].is_array() || !sortOrder.is_number()
        || !std::isfinite(sortOrder.get<double>()) || !json["is_archived"].is_boolean())
        throw FormatError(invalidDefinition());
    const auto scope = enumByCode<CreatorCustomFieldScope>(json["scope"], u"kapsam"_s);
    const auto fieldType = enumByCode<CreatorCustomFieldType>(json["field_type"], u"alan türü"_s);
    std::vector<CreatorCustomFieldOption> options;
    for (const Json &option : json["options"])
        options.push_back(CreatorCustomFieldOption::fromJson(option));
    const Instant createdAt = utcInstantOf(json["created_at"]);
    const Instant updatedAt = utcInstantOf(json["updated_at"]);
    // Only the constructor's ArgumentError needs translating, as the options and times above
    // already fail with FormatError. The local id stays empty because the JSON form carries none.
    try {
        return CreatorCustomFieldDefinition({
            .syncId = jsonText(json["sync_id"].get<std::string>()),
            .scope = scope,
            .fieldType = fieldType,
            .name = name,
            .options = std::move(options),
            .sortOrder = sortOrder.get<double>(),
            .isArchived = json["is_archived"].get<bool>(),
            .createdAt = createdAt,
            .updatedAt = updatedAt,
        });
    } catch (const ArgumentError &) {
        throw FormatError(invalidDefinition());
    }
}

Json CreatorCustomFieldDefinition::toJson() const
{
    Json options = Json::array();
    for (const CreatorCustomFieldOption &option : _f.options)
        options.push_back(option.toJson());
    return Json{
        {"sync_id", jsonString(_f.syncId)},
        {"scope", jsonString(toCode(_f.scope))},
        {"field_type", jsonString(toCode(_f.fieldType))},
        {"name", jsonString(_f.name)},
        {"options", std::move(options)},
        {"sort_order", _f.sortOrder},
        {"is_archived", _f.isArchived},
        {"created_at", jsonString(_f.createdAt.toIsoString())},
        {"updated_at", jsonString(_f.updatedAt.toIsoString())},
    };
}

CreatorCustomFieldDefinition
CreatorCustomFieldDefinition::copyWith(const CreatorCustomFieldDefinitionChanges &changes) const
{
    CreatorCustomFieldDefinitionFields f = _f;
    // An absent change means keep, so an id can be set or replaced here but not removed. An empty
    // options list counts as a change, and the constructor then refuses it for a single-select
    // field.
    if (changes.id)
        f.id = changes.id;
    if (changes.options)
        f.options = *changes.options;
    return CreatorCustomFieldDefinition(std::move(f));
}

bool CreatorCustomFieldDefinition::operator==(const CreatorCustomFieldDefinition &other) const
{
    // Options compare in order, so the same options in another sequence make two definitions
    // unequal.
    return _f.id == other._f.id && _f.syncId == other._f.syncId && _f.scope == other._f.scope
        && _f.fieldType == other._f.fieldType && _f.name == other._f.name && _f.options == other._f.options
        && _f.sortOrder == other._f.sortOrder && _f.isArchived == other._f.isArchived
        && _f.createdAt == other._f.createdAt && _f.updatedAt == other._f.updatedAt;
}

} // namespace orvel
