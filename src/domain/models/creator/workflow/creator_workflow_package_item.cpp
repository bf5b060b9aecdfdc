/*
 * Checks one definition in a workflow package and converts it to and from JSON. The kind decides
 * which optional parts must be present: a base status for a production stage, an embedded template
 * for a template item, neither for an inventory category. fromJson() checks the types and codes of
 * the members and leaves these pairings to the constructor.
 */
#include "domain/models/creator/workflow/creator_workflow_package_item.h"

#include "core/errors/errors.h"
#include "domain/models/creator/workflow/creator_workflow_text.h"

using namespace Qt::StringLiterals;

namespace orvel {

CreatorWorkflowPackageItem::CreatorWorkflowPackageItem(CreatorWorkflowPackageItemFields fields) : _f(std::move(fields))
{
    const bool isTemplate = _f.kind == CreatorWorkflowItemKind::template_;
    requireCreatorWorkflowText(_f.id, 128, u"Öğe kimliği"_s);
    // Template items have the shorter name limit of 200; the other kinds may use 500.
    requireCreatorWorkflowText(_f.name, isTemplate ? 200 : 500, u"Öğe adı"_s);
    if (_f.sourceSyncId)
        requireCreatorWorkflowText(*_f.sourceSyncId, 256, u"Kaynak kimliği"_s);
    // Comparing the two booleans covers both directions: a production stage without a status
    // fails, and so does another kind with one. The template test below works the same way.
    if (_f.baseStatus.has_value() != (_f.kind == CreatorWorkflowItemKind::productionStage))
        throw FormatError(u"Yalnız üretim aşamasının temel durumu olur."_s);
    if (_f.template_.has_value() != isTemplate)
        throw FormatError(u"Belge şablonu içeriği eksik veya beklenmiyor."_s);
    // The template can be dereferenced here because the check above has established that a
    // template item has one. With an embedded id of 7 the source must read creator-template:7; an
    // absent source is accepted.
    if (isTemplate && _f.sourceSyncId && *_f.sourceSyncId != u"creator-template:"_s + _f.template_->id())
        throw FormatError(u"Şablon kaynağı gömülü şablon kimliğiyle eşleşmiyor."_s);
}

Json CreatorWorkflowPackageItem::toJson() const
{
    // Absent parts are written as null instead of being left out, since fromJson() requires all
    // six keys.
    return Json{
        {"id", jsonString(_f.id)},
        {"kind", jsonString(toCode(_f.kind))},
        {"name", jsonString(_f.name)},
        {"base_status", _f.baseStatus ? Json(jsonString(toCode(*_f.baseStatus))) : Json(nullptr)},
        {"template", _f.template_ ? _f.template_->toJson() : Json(nullptr)},
        {"source_sync_id", _f.sourceSyncId ? Json(jsonString(*_f.sourceSyncId)) : Json(nullptr)},
    };
}

CreatorWorkflowPackageItem CreatorWorkflowPackageItem::fromJson(const Json &value)
{
    if (!hasExactJsonKeys(value, {"id", "kind", "name", "base_status", "template", "source_sync_id"}))
        throw FormatError(u"Paket alanları eksik veya desteklenmiyor."_s);
    const Json &kind = value.at("kind");
    // The string test guards jsonMemberText(), which expects a string member.
    const std::optional<CreatorWorkflowItemKind> kindValue =
        kind.is_string() ? fromCode<CreatorWorkflowItemKind>(jsonMemberText(value, "kind")) : std::nullopt;
    if (!kindValue)
        throw FormatError(u"Paket öğesi türü geçersiz."_s);
    const Json &baseStatus = value.at("base_status");
    std::optional<CreatorContentStatus> status;
    // Null means no status, while a value that is not a known code is an error. An empty status
    // after this block therefore comes only from null.
    if (!baseStatus.is_null()) {
        status = baseStatus.is_string() ? fromCode<CreatorContentStatus>(jsonMemberText(value, "base_status"))
                                        : std::nullopt;
        if (!status)
            throw FormatError(u"Temel üretim durumu geçersiz."_s);
    }
    const Json &source = value.at("source_sync_id");
    if (!value.at("id").is_string() || !value.at("name").is_string() || !(source.is_null() || source.is_string()))
        throw FormatError(u"Paket öğesi alanları geçersiz."_s);
    const Json &templateJson = value.at("template");
    // A template object on an item of another kind is still parsed here, and then refused by the
    // constructor.
    return CreatorWorkflowPackageItem({
        .id = jsonMemberText(value, "id"),
        .kind = *kindValue,
        .name = jsonMemberText(value, "name"),
        .baseStatus = status,
        .template_ = templateJson.is_null() ? std::nullopt : std::optional(CreatorTemplate::fromJson(templateJson)),
        .sourceSyncId = source.is_null() ? std::nullopt : std::optional(jsonMemberText(value, "source_sync_id")),
    });
}

bool CreatorWorkflowPackageItem::operator==(const CreatorWorkflowPackageItem &other) const
{
    return _f.id == other._f.id && _f.kind == other._f.kind && _f.name == other._f.name
        && _f.baseStatus == other._f.baseStatus && _f.template_ == other._f.template_
        && _f.sourceSyncId == other._f.sourceSyncId;
}

} // namespace orvel
