/*
 * Converts recurrence overrides between a SQLite row, JSON and typed fields. The encoder reads the
 * row through a PayloadRowReader, the decoder reads the JSON through a PayloadMapReader and turns
 * scope and operation into enums. canonicalPayloadMap writes the typed fields back under the same
 * keys the encoder uses. A new key therefore has to go into all three functions as well as the
 * column and key lists.
 */
#include "sync/codec/task_recurrence_override_payload.h"

#include "sync/codec/payload_instant.h"
#include "sync/codec/payload_json.h"
#include "sync/codec/payload_map_reader.h"
#include "sync/codec/payload_row_reader.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The names read in the encoder must match this list; snapshot_json becomes "snapshot" and
// series_id becomes "series_sync_id" in the JSON.
const std::vector<QString> kOverrideColumns = {u"id"_s,         u"series_id"_s,  u"occurrence_date"_s,
                                               u"scope"_s,      u"operation"_s,  u"snapshot_json"_s,
                                               u"created_at"_s, u"updated_at"_s, u"sync_id"_s};
const std::vector<const char *> kOverrideKeys = {"payload_version", "sync_id",   "series_sync_id",
                                                 "occurrence_date", "scope",     "operation",
                                                 "snapshot",        "created_at", "updated_at"};
// Both directions report a bad scope or operation with the same text.
const QString kScopeFault = u"task_recurrence_overrides.scope geçersiz."_s;
const QString kOperationFault = u"task_recurrence_overrides.operation geçersiz."_s;

} // namespace

Json encodeTaskRecurrenceOverridePayload(const SqlRow &row, LocalSyncIdResolver &resolver)
{
    const PayloadRowReader r(u"task_recurrence_overrides"_s, row, resolver, kOverrideColumns);
    // The order of reads decides which fault is reported when a row has several. Scope and
    // operation are both read before either is checked, so a failed read of the operation comes
    // ahead of an unknown scope.
    Json snapshot = r.jsonObject(u"snapshot_json"_s);
    const auto [createdAt, updatedAt] = r.orderedChangeTimes();
    const QString scope = r.requiredString(u"scope"_s);
    const QString operation = r.requiredString(u"operation"_s);
    // The enum lookup serves only as a test; the text from the row itself goes into the payload.
    if (!fromCode<CanonicalRecurrenceScope>(scope))
        r.fail(kScopeFault);
    if (!fromCode<CanonicalRecurrenceOperation>(operation))
        r.fail(kOperationFault);
    Json payload = payloadHeader(r.syncId());
    payload["series_sync_id"] = nullableTextValue(r.resolveRelation(u"series_id"_s, u"task_recurrence_series"_s));
    payload["occurrence_date"] = textValue(r.canonicalDate(u"occurrence_date"_s));
    payload["scope"] = textValue(scope);
    payload["operation"] = textValue(operation);
    payload["snapshot"] = std::move(snapshot);
    payload["created_at"] = encoderUtcValue(createdAt);
    payload["updated_at"] = encoderUtcValue(updatedAt);
    return payload;
}

CanonicalTaskRecurrenceOverridePayload decodeTaskRecurrenceOverridePayload(const Json &payload)
{
    const PayloadMapReader map(u"task_recurrence_overrides"_s, payload, kOverrideKeys);
    CanonicalTaskRecurrenceOverrideFields f;
    // std::tie assigns the pair to members that already exist, which a structured binding cannot
    // do.
    std::tie(f.createdAt, f.updatedAt) = map.orderedChangeTimes();
    map.payloadVersion();
    f.syncId = map.syncId();
    f.seriesSyncId = map.syncId("series_sync_id");
    f.occurrenceDate = map.requiredDate("occurrence_date");
    const std::optional<CanonicalRecurrenceScope> scope = enumOfText<CanonicalRecurrenceScope>(map.value("scope"));
    // fail() has to leave the function, since the next statement dereferences the optional.
    if (!scope)
        map.fail(kScopeFault);
    f.scope = *scope;
    const std::optional<CanonicalRecurrenceOperation> operation =
        enumOfText<CanonicalRecurrenceOperation>(map.value("operation"));
    if (!operation)
        map.fail(kOperationFault);
    f.operation = *operation;
    f.snapshot = map.immutableJsonObject("snapshot");
    return CanonicalTaskRecurrenceOverridePayload(std::move(f));
}

Json canonicalPayloadMap(const CanonicalTaskRecurrenceOverrideFields &f)
{
    // Nothing is checked here, as the fields are taken to be valid already; enums return to their
    // text codes and instants to canonical UTC text.
    Json map = payloadHeader(f.syncId);
    map["series_sync_id"] = textValue(f.seriesSyncId);
    map["occurrence_date"] = textValue(f.occurrenceDate);
    map["scope"] = textValue(toCode(f.scope));
    map["operation"] = textValue(toCode(f.operation));
    map["snapshot"] = f.snapshot;
    map["created_at"] = textValue(canonicalUtcText(f.createdAt));
    map["updated_at"] = textValue(canonicalUtcText(f.updatedAt));
    return map;
}

} // namespace orvel
