/*
 * Builds one option from checked parts and converts it to and from JSON. fromJson settles the
 * exact keys and value types, then leaves the id and label rules to the constructor, whose
 * ArgumentError it rethrows as a FormatError so that its callers handle a single error type.
 */
#include "domain/models/creator/custom_fields/creator_custom_field_option.h"

#include "core/errors/errors.h"
#include "domain/models/creator/custom_fields/creator_custom_field_json.h"
#include "domain/models/creator/custom_fields/creator_custom_field_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorCustomFieldOption::CreatorCustomFieldOption(QString id, const QString &label, bool isArchived)
    : _id(std::move(id)), _isArchived(isArchived)
{
    // The id is checked but not altered, because stored values and option merges match it exactly.
    if (!isCreatorFieldIdentifier(_id, 100))
        throw ArgumentError(creatorFieldIdentifierMessage(u"Seçenek kimliği"_s, 100));
    const std::optional<QString> trimmed = creatorFieldDisplayText(label);
    if (!trimmed)
        throw ArgumentError(creatorFieldDisplayTextMessage(u"Seçenek etiketi"_s));
    _label = *trimmed;
}

CreatorCustomFieldOption CreatorCustomFieldOption::fromJson(const Json &json)
{
    requireCreatorFieldJsonKeys(json, {"id", "label", "is_archived"});
    const QString invalid = u"Creator özel alan seçeneği geçersiz."_s;
    const Json &id = json["id"];
    const Json &label = json["label"];
    const Json &archived = json["is_archived"];
    if (!id.is_string() || !label.is_string() || !archived.is_boolean())
        throw FormatError(invalid);
    const QString labelText = jsonText(label.get<std::string>());
    // The constructor trims, so without this check a padded label such as " Mavi" would be
    // accepted and changed by the mere reading of it.
    if (!hasNoSurroundingWhitespace(labelText))
        throw FormatError(invalid);
    try {
        return CreatorCustomFieldOption(jsonText(id.get<std::string>()), labelText, archived.get<bool>());
    } catch (const ArgumentError &) {
        throw FormatError(invalid);
    }
}

Json CreatorCustomFieldOption::toJson() const
{
    return Json{{"id", jsonString(_id)}, {"label", jsonString(_label)}, {"is_archived", _isArchived}};
}

} // namespace orvel
