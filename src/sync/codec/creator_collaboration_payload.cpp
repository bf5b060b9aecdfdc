/*
 * Converts a creator collaboration from row to payload JSON, from payload to typed fields, and
 * from fields back to JSON. The details are optional all the way through: without them the encoder
 * writes no key, the decoder leaves the field empty and the map leaves the key out again.
 * CreatorCollaborationDetails reads and writes that nested object itself, and its errors are
 * reported through whichever reader is at work, behind one shared prefix.
 */
#include "sync/codec/creator_collaboration_payload.h"

#include "core/utils/text.h"
#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_format_errors.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const std::vector<QString> kCollaborationColumns = {u"id"_s,           u"sync_id"_s,    u"title"_s,
                                                    u"status_sync_id"_s, u"details_json"_s, u"created_at"_s,
                                                    u"updated_at"_s};
// The id is not used for the payload, and details_json is looked at only after has() has confirmed
// it.
const std::vector<QString> kCollaborationOptionalColumns = {u"id"_s, u"details_json"_s};
const std::vector<const char *> kCollaborationKeys = {"payload_version", "sync_id",    "title",     "details",
                                                      "status_sync_id",  "created_at", "updated_at"};
const std::vector<const char *> kCollaborationOptionalKeys = {"details"};

// The details reader's own English words travel behind the Turkish prefix.
const QString kDetailsPrefix = u"creator_collaborations.details: "_s;

} // namespace

Json encodeCreatorCollaborationPayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"creator_collaborations"_s, row, resolver, kCollaborationColumns,
                             kCollaborationOptionalColumns);
    const QString title = r.trimmedText(
        u"title"_s, 500, u"creator_collaborations.title boş olamaz ve en fazla 500 karakter olabilir."_s);
    // Both times come from one call because they are checked as a pair; they are written to the
    // payload further down.
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    std::optional<CreatorCollaborationDetails> details;
    if (r.has(u"details_json"_s)) {
        const SqlValue &text = r.required(u"details_json"_s);
        // Only text can be handed to parseJson, so a value of another type is refused here with
        // its own message.
        if (!text.isText())
            r.fail(kDetailsPrefix + u"details_json metin olmalı."_s);
        // Parsing and fromMap share one lambda, so broken JSON and well-formed JSON of the wrong
        // shape are both refused through the row reader. What is sent later is the toMap form of
        // the result, not the stored text.
        details = refusingFormatErrors(
            r, [&] { return CreatorCollaborationDetails::fromMap(parseJson(text.toText())); }, kDetailsPrefix);
    }
    Json payload = payloadHeader(r.syncId());
    payload["title"] = textValue(title);
    if (details)
        payload["details"] = details->toMap();
    payload["status_sync_id"] = nullableTextValue(r.nullableSyncIdString(u"status_sync_id"_s));
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalCreatorCollaborationPayload decodeCreatorCollaborationPayload(const Json &payload)
{
    const PayloadMapReader map(u"creator_collaborations"_s, payload, kCollaborationKeys, kCollaborationOptionalKeys);
    CanonicalCreatorCollaborationFields f;
    // The times and the details are read before the version, so a payload with several faults is
    // refused for these first. Moving the lines changes which message is reported.
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    if (map.has("details"))
        f.details = refusingFormatErrors(
            map, [&] { return CreatorCollaborationDetails::fromMap(map.value("details")); }, kDetailsPrefix);
    map.payloadVersion();
    f.syncId = map.syncId();
    // text() receives the title as it arrived and the trimming is applied to its result, so the
    // field holds the trimmed form.
    f.title = trimUnicode(map.text("title", 500));
    f.statusSyncId = map.nullableSyncId("status_sync_id");
    return CanonicalCreatorCollaborationPayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalCreatorCollaborationFields &f)
{
    Json map = payloadHeader(f.syncId);
    map["title"] = textValue(f.title);
    map["status_sync_id"] = nullableTextValue(f.statusSyncId);
    if (f.details)
        map["details"] = f.details->toMap();
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
