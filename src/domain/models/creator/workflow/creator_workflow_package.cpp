/*
 * Builds, checks and converts a package of workflow items. The constructor holds the rules, and
 * both copyWith() and fromJson() end in it, so an edited or parsed package meets the same limits
 * as a new one. A database row keeps the whole package as JSON next to summary columns, and
 * fromDatabaseMap() rebuilds the package from the JSON and refuses a row whose columns say
 * something else.
 */
#include "domain/models/creator/workflow/creator_workflow_package.h"

#include "core/errors/errors.h"
#include "domain/models/creator/creator_utc_text.h"
#include "domain/models/creator/workflow/creator_workflow_text.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::size_t kPackageByteBudget = 1048576;

} // namespace

CreatorWorkflowPackage::CreatorWorkflowPackage(CreatorWorkflowPackageFields fields) : _f(std::move(fields))
{
    requireCreatorWorkflowText(_f.syncId, 256, u"Paket kimliği"_s);
    requireCreatorWorkflowText(_f.name, 200, u"Paket adı"_s);
    // Equal times are accepted, so a package that was not changed since its creation passes.
    if (_f.updatedAt.isBefore(_f.createdAt))
        throw FormatError(u"Güncelleme tarihi oluşturulma tarihinden önce olamaz."_s);
    // The set drops repeated ids, so a size smaller than the list reveals a duplicate: items a, b,
    // a give 2 ids for 3 items. An empty list passes with 0 on both sides.
    QSet<QString> itemIds;
    for (const CreatorWorkflowPackageItem &item : _f.items)
        itemIds.insert(item.id());
    if (_f.items.size() > kCreatorWorkflowPackageMaxItems || itemIds.size() != _f.items.size())
        throw FormatError(u"Paket en fazla 100 benzersiz öğe içerebilir."_s);
    // The budget covers the complete JSON form, embedded templates included, so fewer than 100
    // items can already exceed it.
    if (!jsonUtf8FitsIn(toJson(), kPackageByteBudget))
        throw FormatError(u"Paket 1 MB sınırını aşıyor."_s);
}

CreatorWorkflowPackage CreatorWorkflowPackage::copyWith(const CreatorWorkflowPackageChanges &changes) const
{
    // The sync id and creation time cannot be changed this way. Setting items replaces the whole
    // list, and an empty list clears it; a new updatedAt earlier than createdAt makes the
    // constructor throw.
    CreatorWorkflowPackageFields fields = _f;
    if (changes.name)
        fields.name = *changes.name;
    if (changes.items)
        fields.items = *changes.items;
    if (changes.updatedAt)
        fields.updatedAt = *changes.updatedAt;
    return CreatorWorkflowPackage(std::move(fields));
}

Json CreatorWorkflowPackage::toJson() const
{
    Json items = Json::array();
    for (const CreatorWorkflowPackageItem &item : _f.items)
        items.push_back(item.toJson());
    // The version written here must stay the one fromJson() accepts, and the keys must match its
    // exact list, or packages could not be read back.
    return Json{
        {"version", 1},
        {"sync_id", jsonString(_f.syncId)},
        {"name", jsonString(_f.name)},
        {"items", std::move(items)},
        {"created_at", jsonString(creatorUtcText(_f.createdAt))},
        {"updated_at", jsonString(creatorUtcText(_f.updatedAt))},
    };
}

CreatorWorkflowPackage CreatorWorkflowPackage::fromJson(const Json &value)
{
    if (!hasExactJsonKeys(value, {"version", "sync_id", "name", "items", "created_at", "updated_at"}))
        throw FormatError(u"Paket alanları eksik veya desteklenmiyor."_s);
    const Json &version = value.at("version");
    // The integer test precedes get(), so a version of 1.0 or "1" is refused without being
    // converted.
    if (!version.is_number_integer() || version.get<qint64>() != 1 || !value.at("sync_id").is_string()
        || !value.at("name").is_string() || !value.at("items").is_array() || !value.at("created_at").is_string()
        || !value.at("updated_at").is_string())
        throw FormatError(u"Çalışma düzeni paketi geçersiz."_s);
    const Instant createdAt = Instant::parse(jsonMemberText(value, "created_at"));
    const Instant updatedAt = Instant::parse(jsonMemberText(value, "updated_at"));
    QList<CreatorWorkflowPackageItem> items;
    // One invalid item throws and fails the whole package; items are not skipped.
    for (const Json &item : value.at("items"))
        items.append(CreatorWorkflowPackageItem::fromJson(item));
    return CreatorWorkflowPackage({
        .syncId = jsonMemberText(value, "sync_id"),
        .name = jsonMemberText(value, "name"),
        .items = std::move(items),
        .createdAt = createdAt,
        .updatedAt = updatedAt,
    });
}

SqlRow CreatorWorkflowPackage::toDatabaseMap() const
{
    return SqlRow{
        {u"sync_id"_s, _f.syncId},
        {u"name"_s, _f.name},
        {u"item_count"_s, qint64(_f.items.size())},
        {u"package_json"_s, writeJson(toJson())},
        {u"created_at"_s, creatorUtcText(_f.createdAt)},
        {u"updated_at"_s, creatorUtcText(_f.updatedAt)},
    };
}

CreatorWorkflowPackage CreatorWorkflowPackage::fromDatabaseMap(const SqlRow &row)
{
    CreatorWorkflowPackage package = fromJson(parseJson(row.text(u"package_json"_s)));
    const std::optional<Instant> createdAt = Instant::tryParse(row.text(u"created_at"_s));
    const std::optional<Instant> updatedAt = Instant::tryParse(row.text(u"updated_at"_s));
    // The columns must agree with the JSON because a listing can show them without parsing it.
    // Times are compared as moments, and each optional is tested before it is dereferenced.
    if (row.optionalText(u"sync_id"_s) != package.syncId() || row.text(u"name"_s) != package.name()
        || row.integer(u"item_count"_s) != package.items().size() || !createdAt
        || !createdAt->isAtSameMomentAs(package.createdAt()) || !updatedAt
        || !updatedAt->isAtSameMomentAs(package.updatedAt()))
        throw FormatError(u"Paket liste bilgileri içeriğiyle uyuşmuyor."_s);
    return package;
}

bool CreatorWorkflowPackage::operator==(const CreatorWorkflowPackage &other) const
{
    // Items are compared position by position, so the same items in another order make a different
    // package.
    return _f.syncId == other._f.syncId && _f.name == other._f.name && _f.items == other._f.items
        && _f.createdAt == other._f.createdAt && _f.updatedAt == other._f.updatedAt;
}

} // namespace orvel
