/*
 * Records that a package item was applied to a target, and converts that record to and from JSON
 * and a database row. A row carries the full JSON plus columns repeated from it; reading goes from
 * the row to the JSON, through the constructor's text checks, and then compares the columns with
 * the result. The sync id is computed on demand from the identifying fields and is not a member of
 * the JSON.
 */
#include "domain/models/creator/workflow/creator_workflow_application.h"

#include "core/errors/errors.h"
#include "domain/models/creator/creator_utc_text.h"
#include "domain/models/creator/workflow/creator_workflow_text.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A date-time that names its zone: "Z" (upper case only) or an offset ±hh:mm.
std::optional<Instant> parseZonedInstant(const QString &text)
{
    // The \z anchor matches only at the very end, where $ would also accept a trailing line feed.
    // Only the digit pattern is tested, so an offset such as +99:99 gets past this line and is
    // left to tryParse.
    static const QRegularExpression zone(u"(?:Z|[+-][0-9]{2}:[0-9]{2})\\z"_s);
    if (!zone.match(text).hasMatch())
        return std::nullopt;
    return Instant::tryParse(text);
}

} // namespace

CreatorWorkflowApplication::CreatorWorkflowApplication(CreatorWorkflowApplicationFields fields) : _f(std::move(fields))
{
    // The limits equal those of CreatorWorkflowPackage (256 and 200) and
    // CreatorWorkflowPackageItem (128 and 500), so an application can name any item those classes
    // accept. Lowering one here would refuse applications of valid items.
    const std::pair<const QString *, qsizetype> texts[] = {
        {&_f.packageSyncId, 256}, {&_f.itemId, 128}, {&_f.targetSyncId, 256}, {&_f.packageName, 200}, {&_f.itemName, 500},
    };
    for (const auto &[text, limit] : texts)
        if (!isCreatorWorkflowText(*text, limit))
            throw FormatError(u"Uygulama geçmişi alanı geçersiz."_s);
}

QString CreatorWorkflowApplication::syncId() const
{
    // Hashing a JSON array keeps the field boundaries: "ab", "c" and "a", "bc" would be the same
    // text if simply joined. The order of the entries and the codes of the kinds are part of the
    // id, so changing either gives existing applications new ids.
    const Json identity = Json::array({jsonString(_f.packageSyncId), jsonString(_f.itemId),
                                       jsonString(toCode(_f.kind)), jsonString(_f.targetSyncId)});
    return u"creator-package-application:"_s + sha256Hex(QByteArray::fromStdString(writeJsonUtf8(identity)));
}

Json CreatorWorkflowApplication::toJson() const
{
    return Json{
        {"package_sync_id", jsonString(_f.packageSyncId)},
        {"item_id", jsonString(_f.itemId)},
        {"target_sync_id", jsonString(_f.targetSyncId)},
        {"kind", jsonString(toCode(_f.kind))},
        {"package_name", jsonString(_f.packageName)},
        {"item_name", jsonString(_f.itemName)},
        {"applied_at", jsonString(creatorUtcText(_f.appliedAt))},
        {"created_target", _f.createdTarget},
    };
}

CreatorWorkflowApplication CreatorWorkflowApplication::fromJson(const Json &value)
{
    static const char *const textKeys[] = {"package_sync_id", "item_id",   "target_sync_id", "kind",
                                           "package_name",    "item_name", "applied_at"};
    // The key check comes first because at() throws on a missing key; the && then skips the
    // remaining tests. The loop below relies on the same short circuit.
    bool valid = hasExactJsonKeys(value, {"package_sync_id", "item_id", "target_sync_id", "kind", "package_name",
                                          "item_name", "applied_at", "created_target"})
        && value.at("created_target").is_boolean();
    for (const char *key : textKeys)
        valid = valid && value.at(key).is_string();
    if (!valid)
        throw FormatError(u"Uygulama geçmişi geçersiz."_s);
    const std::optional<CreatorWorkflowItemKind> kind = fromCode<CreatorWorkflowItemKind>(jsonMemberText(value, "kind"));
    const std::optional<Instant> appliedAt = parseZonedInstant(jsonMemberText(value, "applied_at"));
    if (!kind || !appliedAt)
        throw FormatError(u"Uygulama geçmişi türü veya tarihi geçersiz."_s);
    // The time is converted to UTC, so 13:00+03:00 is held as 10:00Z.
    return CreatorWorkflowApplication({
        .packageSyncId = jsonMemberText(value, "package_sync_id"),
        .itemId = jsonMemberText(value, "item_id"),
        .targetSyncId = jsonMemberText(value, "target_sync_id"),
        .kind = *kind,
        .packageName = jsonMemberText(value, "package_name"),
        .itemName = jsonMemberText(value, "item_name"),
        .appliedAt = appliedAt->toUtc(),
        .createdTarget = value.at("created_target").get<bool>(),
    });
}

SqlRow CreatorWorkflowApplication::toDatabaseMap() const
{
    // The created_at column holds the time of application, not the time the row was written;
    // fromDatabaseMap() depends on that.
    return SqlRow{
        {u"sync_id"_s, syncId()},
        {u"package_sync_id"_s, _f.packageSyncId},
        {u"item_id"_s, _f.itemId},
        {u"target_sync_id"_s, _f.targetSyncId},
        {u"application_json"_s, writeJson(toJson())},
        {u"created_at"_s, creatorUtcText(_f.appliedAt)},
    };
}

CreatorWorkflowApplication CreatorWorkflowApplication::fromDatabaseMap(const SqlRow &row)
{
    CreatorWorkflowApplication application = fromJson(parseJson(row.text(u"application_json"_s)));
    const std::optional<Instant> createdAt = Instant::tryParse(row.text(u"created_at"_s));
    // Times are compared as moments, so a column that spells the same instant differently still
    // matches. The !createdAt test must stay ahead of the dereference.
    if (row.text(u"package_sync_id"_s) != application.packageSyncId() || row.text(u"item_id"_s) != application.itemId()
        || row.text(u"target_sync_id"_s) != application.targetSyncId() || !createdAt
        || !createdAt->isAtSameMomentAs(application.appliedAt()))
        throw FormatError(u"Uygulama geçmişi özet bilgileri uyuşmuyor."_s);
    return application;
}

bool CreatorWorkflowApplication::operator==(const CreatorWorkflowApplication &other) const
{
    // The names count here although syncId() leaves them out, so two applications with the same
    // sync id can still be unequal.
    return _f.packageSyncId == other._f.packageSyncId && _f.itemId == other._f.itemId
        && _f.targetSyncId == other._f.targetSyncId && _f.kind == other._f.kind
        && _f.packageName == other._f.packageName && _f.itemName == other._f.itemName
        && _f.appliedAt == other._f.appliedAt && _f.createdTarget == other._f.createdTarget;
}

} // namespace orvel
