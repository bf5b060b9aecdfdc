/*
 * Converts a creator content idea between its row, its payload JSON and its typed fields. Both
 * directions hold the status against the same short list and refuse others with the same words.
 * The production stage key may be absent, which is kept distinct from a key that is present
 * without a value: the decoder records presence in a flag of its own, and canonicalPayloadMap uses
 * that flag to decide whether to write the key.
 */
#include "sync/codec/creator_content_idea_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kIdeaColumns = {
    u"production_stage_sync_id"_s, u"id"_s,           u"sync_id"_s,     u"title"_s,
    u"markdown_body"_s,            u"status"_s,       u"planned_date"_s, u"is_completed"_s,
    u"is_critical"_s,              u"is_deleted"_s,   u"created_at"_s};
const std::vector<QString> kIdeaOptionalColumns = {u"id"_s, u"production_stage_sync_id"_s};
const std::vector<const char *> kIdeaKeys = {
    "payload_version", "sync_id",      "title",       "markdown_body", "production_stage_sync_id", "status",
    "planned_date",    "is_completed", "is_critical", "is_deleted",    "created_at"};
const std::vector<const char *> kIdeaOptionalKeys = {"production_stage_sync_id"};

// Shared by the encoder and the decoder, so a bad status is refused in the same words from either
// side.
const QString kStatusFault = u"creator_content_ideas.status geçersiz."_s;

// "completed" is no idea status: it is the separate completion flag.
bool isIdeaStatus(const QString &status)
{
    // Built once, on the first call. The comparison is case-sensitive, so "Idea" is not accepted
    // for "idea".
    static const QStringList statuses = {u"idea"_s, u"planned"_s, u"production"_s, u"published"_s};
    return statuses.contains(status);
}

} // namespace

Json encodeCreatorContentIdeaPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_content_ideas"_s, row, resolver, kIdeaColumns, kIdeaOptionalColumns);
    const QString title =
        r.trimmedText(u"title"_s, 500, u"creator_content_ideas.title boş olamaz ve en fazla 500 karakter olabilir."_s);
    const QString body = r.requiredString(u"markdown_body"_s);
    // size() counts UTF-16 units, not visible characters: 100000 plain letters just pass, and an
    // emoji outside the basic plane uses up two. The decoder passes the same limit to text().
    if (body.size() > 100000)
        r.fail(u"creator_content_ideas.markdown_body en fazla 100000 karakter olabilir."_s);
    const QString status = r.requiredString(u"status"_s);
    if (!isIdeaStatus(status))
        r.fail(kStatusFault);
    Json payload = payloadHeader(r.syncId());
    payload["title"] = textValue(title);
    payload["markdown_body"] = textValue(body);
    // A row without this column gives a payload without the key, while a column that is there but
    // empty of a stage still gives the key.
    if (r.has(u"production_stage_sync_id"_s))
        payload["production_stage_sync_id"] = nullableTextValue(r.nullableSyncIdString(u"production_stage_sync_id"_s));
    payload["status"] = textValue(status);
    payload["planned_date"] = nullableTextValue(r.nullableCalendarDate(u"planned_date"_s));
    payload["is_completed"] = r.sqliteBoolean(u"is_completed"_s);
    payload["is_critical"] = r.sqliteBoolean(u"is_critical"_s);
    payload["is_deleted"] = r.sqliteBoolean(u"is_deleted"_s);
    payload["created_at"] = encoderUtcValue(r.timestamp(u"created_at"_s));
    return payload;
}

CanonicalCreatorContentIdeaPayload decodeCreatorContentIdeaPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_content_ideas"_s, payload, kIdeaKeys, kIdeaOptionalKeys);
    CanonicalCreatorContentIdeaFields f;
    // The status is read ahead of the version and the sync id, so its refusal wins when several
    // fields are bad. The limit of 32 leaves ample room, as the longest accepted status,
    // "production", has 10 letters; the list makes the real decision.
    f.status = map.text("status", 32);
    if (!isIdeaStatus(f.status))
        map.fail(kStatusFault);
    // The optional below cannot tell a missing key from a null one, since both leave it empty.
    // Example: a null stage sets this flag with no id and is written back as a key, whereas a
    // missing stage leaves it false and no key is written.
    f.hasProductionStageSyncId = map.has("production_stage_sync_id");
    f.productionStageSyncId = map.nullableSyncId("production_stage_sync_id");
    map.payloadVersion();
    f.syncId = map.syncId();
    f.title = trimUnicode(map.text("title", 500));
    // The body may be blank, unlike the title, which is read without that permission.
    f.markdownBody = map.text("markdown_body", 100000, BlankText::allowed);
    f.plannedDate = map.nullableDate("planned_date");
    f.isCompleted = map.boolean("is_completed");
    f.isCritical = map.boolean("is_critical");
    f.isDeleted = map.boolean("is_deleted");
    f.createdAt = map.timestamp("created_at");
    return CanonicalCreatorContentIdeaPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCreatorContentIdeaFields &f)
{
    // The object is started by hand instead of with payloadHeader, because the stage key is set
    // between the version and the sync id.
    Json map = Json::object();
    map["payload_version"] = 1;
    if (f.hasProductionStageSyncId)
        map["production_stage_sync_id"] = nullableTextValue(f.productionStageSyncId);
    map["sync_id"] = textValue(f.syncId);
    map["title"] = textValue(f.title);
    map["markdown_body"] = textValue(f.markdownBody);
    map["status"] = textValue(f.status);
    map["planned_date"] = nullableTextValue(f.plannedDate);
    map["is_completed"] = f.isCompleted;
    map["is_critical"] = f.isCritical;
    map["is_deleted"] = f.isDeleted;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    return map;
}

} // namespace orvel
